// A page without the program: every page-wide value forgotten, the bridge's
// double behind the transport and a recording analytics client.
import { setTransport } from "../src/bridge/core";
import { createBridgeDouble, type DoubleOptions } from "./double/double";
import { configureAnalytics, resetAnalyticsForTests, type AnalyticsClient, type ClientSettings } from "../src/analytics/analytics";
import { resetPageLifetimeForTests } from "../src/state/pageLifetime";
import { settingsFile } from "../src/stores/files";

export interface RecordedCall {
  method: keyof AnalyticsClient;
  args: unknown[];
}

/** An analytics client that records what the page hands it. */
export function recordingClient() {
  const calls: RecordedCall[] = [];
  const settings: ClientSettings[] = [];
  let optedOut = false;
  const client: AnalyticsClient = {
    capture: (...args) => void calls.push({ method: "capture", args }),
    captureException: (...args) => void calls.push({ method: "captureException", args }),
    register: (...args) => void calls.push({ method: "register", args }),
    opt_in_capturing: () => {
      optedOut = false;
      calls.push({ method: "opt_in_capturing", args: [] });
    },
    opt_out_capturing: () => {
      optedOut = true;
      calls.push({ method: "opt_out_capturing", args: [] });
    },
  };
  return {
    calls,
    settings,
    optedOut: () => optedOut,
    factory: async (s: ClientSettings) => {
      settings.push(s);
      // What the real client does when it has loaded.
      if (!s.consent()) client.opt_out_capturing();
      return client;
    },
    /** The names of captured events, in order. */
    events: () => calls.filter((c) => c.method === "capture").map((c) => c.args[0] as string),
    exceptions: () => calls.filter((c) => c.method === "captureException").map((c) => c.args as [Error, Record<string, unknown>?]),
  };
}

export function freshPage(options: DoubleOptions = {}) {
  resetPageLifetimeForTests();
  resetAnalyticsForTests();
  const double = createBridgeDouble(options);
  setTransport(double.transport);
  const analytics = recordingClient();
  configureAnalytics({ clientFactory: analytics.factory, settingsStore: settingsFile, userAgent: () => "Mozilla/5.0 (X11; Linux x86_64)" });
  return { double, analytics };
}

/** Lets every pending promise and zero-delay timer run. */
export async function settle(rounds = 5) {
  for (let i = 0; i < rounds; i++) await new Promise((r) => setTimeout(r, 0));
}
