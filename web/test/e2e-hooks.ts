// What the browser tests reach of the running page (their build only).
import { useEffect } from "react";
import { useLocation, useNavigate } from "react-router";
import type { StartedPage } from "../src/app/start";
import { refreshCounter } from "../src/state/refreshCounter";
import { applyTelemetryConsent, analyticsState, logError, reportException, trackEvent } from "../src/analytics/analytics";
import { champSelectStore } from "../src/state/champSelect";
import { lcuConnection } from "../src/state/lcuConnection";
import { savedAccounts } from "../src/stores/savedAccounts";
import { autoImport, debug } from "../src/stores/settings";

let navigate: ReturnType<typeof useNavigate> | null = null;
let path = "";

/** Drawn beside the application by the tests' build (e2e.tsx), to get the router. */
export function NavigateProbe() {
  const go = useNavigate();
  const location = useLocation();
  // Handed out once committed: the router ignores a navigation before that.
  useEffect(() => {
    navigate = go;
  }, [go]);
  useEffect(() => {
    path = location.pathname;
  }, [location.pathname]);
  return null;
}

export function install(page: StartedPage) {
  let analyticsDone = false;
  void page.analytics.then(() => (analyticsDone = true));
  (window as unknown as Record<string, unknown>).__qmTest = {
    page,
    navigate: (path: string) => navigate?.(path),
    canNavigate: () => navigate !== null,
    /** The router's current path, as the router holds it (segments encoded). */
    path: () => path,
    applyTelemetryConsent,
    analyticsState,
    /** The start of analytics has run to its end (handlers installed). */
    analyticsDone: () => analyticsDone,
    trackEvent,
    reportException,
    logError,
    raiseRefresh: () => refreshCounter.raise(),
    snapshot: () => champSelectStore().get(),
    connected: () => lcuConnection().get(),
    accounts: () => savedAccounts().get(),
    autoImport: () => autoImport.read(),
    debug: () => debug.read(),
  };
}
