// The updater and process plug-ins behind the double. By default the host
// offers nothing newer; a test offers a release with
// `values: { "plugin:updater|check": availableUpdate }` and makes any step
// fail with `failures`, in the program's own words.
import { backendTexts } from "../../src/bridge/messages";

export const availableUpdate = {
  rid: 1,
  available: true,
  currentVersion: "0.3.0",
  version: "0.3.1",
  date: "2026-12-01T12:00:00Z",
  body: "Faster champion select.",
};

export const updateFailureTexts = {
  checkFailed: backendTexts.updateCheckFailed,
  signature: backendTexts.updateSignature,
  systemWide: backendTexts.updateSystemWide,
  restart: backendTexts.restartFailed,
};

export const updateAnswers: Record<string, () => unknown> = {
  "plugin:updater|check": () => null,
  "plugin:updater|download_and_install": () => null,
  "plugin:updater|download": () => null,
  "plugin:updater|install": () => null,
  // The real restart never answers: the process ends. The double answers so
  // that a test sees the call.
  "plugin:process|restart": () => null,
};
