// The automatic checks: 3 s after the setting turns on (or the page starts
// with it on), then every 6 hours, while `autoUpdate` stays enabled.
import { useEffect } from "react";
import { autoUpdate } from "../../stores/settings";
import { checkForUpdates, detectUpgrade } from "./flow";

export const FIRST_CHECK_MS = 3_000;
export const CHECK_EVERY_MS = 21_600_000;

export function useUpdateChecker(): void {
  const { enabled } = autoUpdate.use();

  useEffect(() => {
    void detectUpgrade();
  }, []);

  useEffect(() => {
    if (!enabled) return;
    let cancelled = false;
    const run = () => {
      if (!cancelled && autoUpdate.read().enabled) void checkForUpdates({ silent: true });
    };
    const first = setTimeout(run, FIRST_CHECK_MS);
    const every = setInterval(run, CHECK_EVERY_MS);
    return () => {
      cancelled = true;
      clearTimeout(first);
      clearInterval(every);
    };
  }, [enabled]);
}
