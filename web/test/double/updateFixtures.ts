// The updater and process plug-ins behind the double. By default the host
// offers nothing newer; a test offers a release with
// `values: { "plugin:updater|check": availableUpdate }` and makes any step
// fail with `failures`, in the program's own words.
export const availableUpdate = {
  rid: 1,
  available: true,
  currentVersion: "0.3.0",
  version: "0.3.1",
  date: "2026-12-01T12:00:00Z",
  body: "Faster champion select.",
};

export const updateFailureTexts = {
  checkFailed: "update check failed: the server did not answer in time",
  signature: "update signature is not valid: the package does not match its signature",
  systemWide:
    "this copy is installed where this user cannot write (a system-wide install): update it with the system's package manager",
  restart: "failed to restart: Failed to execute child process (No such file or directory)",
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
