import { openSettingsFile } from "./app/firstCall";
import "./index.css";

openSettingsFile();
// Fetched beside this script from the start (the document preloads it).
void import("./app/start").then(({ startPage }) => startPage(document.getElementById("root")!));
