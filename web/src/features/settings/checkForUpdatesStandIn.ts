// Stands in for the update prompts' check until they are part of the page:
// it settles at once, showing nothing.
export interface CheckOptions {
  /** The schedule's check: no toast for "no update" or a failure. */
  silent?: boolean;
}

export function checkForUpdates(options: CheckOptions = {}): Promise<void> {
  void options;
  return Promise.resolve();
}
