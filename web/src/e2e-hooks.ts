// What the browser tests reach of the running page (their build only).
import { useNavigate } from "react-router";
import type { StartedPage } from "./app/start";
import { refreshCounter } from "./app/refreshCounter";
import { applyTelemetryConsent, analyticsState, logError, reportException, trackEvent } from "./lib/analytics";
import { champSelectStore } from "./bridge/champSelect";
import { lcuConnection } from "./bridge/lcuConnection";
import { savedAccounts } from "./stores/savedAccounts";
import { autoImport, debug } from "./stores/settings";

let navigate: ReturnType<typeof useNavigate> | null = null;

/** Mounted nowhere by default; the tests' build renders it to get the router. */
export function NavigateProbe() {
  navigate = useNavigate();
  return null;
}

export function install(page: StartedPage) {
  (window as unknown as Record<string, unknown>).__qmTest = {
    page,
    navigate: (path: string) => navigate?.(path),
    applyTelemetryConsent,
    analyticsState,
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
