import { openSettingsFile } from "./app/firstCall";
import "./index.css";

openSettingsFile();
// This script runs as soon as it is in (it is async), maybe before the
// document is parsed; the start draws into the document, so it waits for it.
const parsed =
  document.readyState === "loading"
    ? new Promise<void>((resolve) => document.addEventListener("DOMContentLoaded", () => resolve(), { once: true }))
    : Promise.resolve();
// Fetched beside this script from the start (the document preloads it).
void Promise.all([import("./app/start"), parsed]).then(([{ startPage }]) => startPage(document.getElementById("root")!));
