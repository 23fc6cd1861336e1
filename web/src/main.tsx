import { startPage } from "./app/start";
import "./index.css";

const page = startPage(document.getElementById("root")!);

// Browser tests build the page in their own mode and reach into it here;
// other builds leave this out entirely.
if (import.meta.env.MODE === "e2e") {
  void import("../test/e2e-hooks").then((m) => m.install(page));
}
