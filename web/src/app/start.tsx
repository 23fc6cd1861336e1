// The page's start: everything below runs when the script loads, in this
// order, and nothing waits before the first drawing.
import type { QueryClient } from "@tanstack/react-query";
import { StrictMode, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { invoke } from "../bridge/core";
import { configureAnalytics, startTelemetry, trackEvent } from "../analytics/analytics";
import { recentSearches } from "../stores/recentSearches";
import { runeOverrides } from "../stores/runeOverrides";
import { savedAccounts } from "../stores/savedAccounts";
import {
  autoImport,
  autoUpdate,
  champSelect,
  debug,
  pickSuggestions,
  storedTelemetryConsent,
  telemetry,
} from "../stores/settings";
import { settingsFile } from "../stores/files";
import { AppRoot } from "./AppRoot";
import { installGuards } from "./guards";
import { Providers } from "./Providers";
import { createQueryClient } from "./queryClient";

export interface StartedPage {
  queryClient: QueryClient;
  root: Root;
  /** Settles when analytics has started (or failed to). */
  analytics: Promise<void>;
}

/**
 * Starts the page in `element`. `beside` is drawn inside the providers next
 * to the application, under the same router: the browser tests' build of the
 * page (test/e2e.tsx) puts its handle on the router there.
 */
export function startPage(element: HTMLElement, beside?: ReactNode): StartedPage {
  // 1. The settings file; every reader waits for the same pending handle.
  settingsFile();
  // 2. Every store binding starts loading; readers see defaults until then.
  recentSearches();
  for (const key of [autoImport, autoUpdate, telemetry, debug, pickSuggestions, champSelect]) key.start();
  savedAccounts();
  runeOverrides();
  // 3. The web view's own keys and context menu.
  installGuards();
  // 4. The query cache.
  const queryClient = createQueryClient();
  // 5. Analytics, not waited for.
  configureAnalytics({ settingsStore: settingsFile });
  const analytics = (async () => {
    try {
      await startTelemetry(await storedTelemetryConsent());
      trackEvent("app.launched");
    } catch (err) {
      console.warn("[telemetry] init failed", err);
    }
  })();
  // 6. The debug channels follow the `debug` setting whenever it is loaded
  //    or changed; the back end's answers do not matter.
  debug.onChange((value) => {
    for (const [channel, enabled] of Object.entries(value)) {
      invoke("debug_set_channel", { channel, enabled }).catch(() => {});
    }
  });
  // 7. The application.
  const root = createRoot(element);
  root.render(
    <StrictMode>
      <Providers client={queryClient}>
        <AppRoot />
        {beside}
      </Providers>
    </StrictMode>,
  );
  return { queryClient, root, analytics };
}
