// The page as the browser tests build it (vite's "e2e" mode puts this in
// place of src/main.tsx): the real start, with the tests' handle on the
// router drawn beside the application and the page's parts reachable from
// `window.__qmTest`. The bridge's double is already there: the tests inject
// it ahead of the page's scripts, as the program injects its own.
import { startPage } from "../src/app/start";
import "../src/index.css";
import { install, NavigateProbe } from "./e2e-hooks";

install(startPage(document.getElementById("root")!, <NavigateProbe />));
