// The page's own analytics: usage events and error reports to the analytics
// relay, only while the user allows it, and nothing at all when the back end
// names no relay. The same install id and consent go to the back end, whose
// own error reports follow them.
import { invoke } from "../bridge/core";
import { appVersion, type StoreHandle } from "../bridge/plugins";
import type { AnalyticsPageConfig } from "../bridge/types";
import { detectPlatform } from "./platform";
import { scrubPii, scrubValues } from "./scrub";
import { randomUuidV4 } from "./uuid";

export type Properties = Record<string, unknown>;

/** What the page needs of the analytics client. */
export interface AnalyticsClient {
  capture(event: string, properties?: Properties, options?: { send_instantly?: boolean }): void;
  captureException(error: Error, properties?: Properties): void;
  register(properties: Properties): void;
  opt_in_capturing(): void;
  opt_out_capturing(): void;
}

export interface ClientSettings extends AnalyticsPageConfig {
  distinctId: string;
  /** The consent at the moment the client has loaded. */
  consent: () => boolean;
}

export type ClientFactory = (settings: ClientSettings) => Promise<AnalyticsClient>;

export const INSTALL_ID_KEY = "telemetry.install_id";

// posthog-js, loaded only when there is a relay to send to. The bundle used
// never loads code from elsewhere, and remote configuration and feature
// flags are off: the page reads none.
export const posthogClient: ClientFactory = async ({ host, projectKey, distinctId, consent }) => {
  const { default: posthog } = await import("posthog-js/no-external");
  const optedOut = !consent();
  const client = posthog.init(projectKey, {
    api_host: host,
    autocapture: false,
    rageclick: false,
    capture_pageview: false,
    capture_pageleave: false,
    capture_exceptions: false,
    capture_performance: false,
    capture_dead_clicks: false,
    capture_heatmaps: false,
    disable_session_recording: true,
    disable_surveys: true,
    disable_product_tours: true,
    disable_conversations: true,
    disable_web_experiments: true,
    disable_external_dependency_loading: true,
    advanced_disable_flags: true,
    advanced_disable_feature_flags: true,
    advanced_disable_toolbar_metrics: true,
    persistence: "localStorage",
    opt_out_capturing_persistence_type: "localStorage",
    opt_out_capturing_by_default: optedOut,
    person_profiles: "identified_only",
    bootstrap: { distinctID: distinctId },
    save_referrer: false,
    loaded: (ph) => {
      if (!consent()) ph.opt_out_capturing();
    },
  });
  if (!client) throw new Error("analytics client did not start");
  return client as unknown as AnalyticsClient;
};

interface State {
  started: boolean;
  consent: boolean;
  installId: string | null;
  client: AnalyticsClient | null;
  handlersInstalled: boolean;
}

const state: State = { started: false, consent: false, installId: null, client: null, handlersInstalled: false };

interface Environment {
  clientFactory: ClientFactory;
  settingsStore: () => Promise<StoreHandle>;
  userAgent: () => string;
}

let env: Environment = {
  clientFactory: posthogClient,
  settingsStore: () => Promise.reject("no settings store"),
  userAgent: () => (typeof navigator === "undefined" ? "" : navigator.userAgent),
};

/** Where analytics gets its client and its store; set once by start-up (and tests). */
export function configureAnalytics(e: Partial<Environment>): void {
  env = { ...env, ...e };
}

// Settles once the first start has ended, however it ended.
let markSettled: () => void = () => {};
let settled = new Promise<void>((resolve) => (markSettled = resolve));

/** Settles when analytics start has ended (or failed): events sent before it are dropped. */
export function analyticsSettled(): Promise<void> {
  return settled;
}

/** Back to the state before start (tests only). */
export function resetAnalyticsForTests(): void {
  settled = new Promise<void>((resolve) => (markSettled = resolve));
  state.started = false;
  state.consent = false;
  state.installId = null;
  state.client = null;
}

export function analyticsState(): Readonly<Pick<State, "started" | "consent" | "installId">> & { hasClient: boolean } {
  return { started: state.started, consent: state.consent, installId: state.installId, hasClient: state.client !== null };
}

/**
 * The install id from "settings.json", made and saved at once on the first
 * start. When the store fails, a new id serves this page life only.
 */
export async function loadInstallId(store: () => Promise<StoreHandle>): Promise<string> {
  try {
    const handle = await store();
    const stored = await handle.get<unknown>(INSTALL_ID_KEY);
    if (typeof stored === "string" && stored !== "") return stored;
    const id = randomUuidV4();
    await handle.set(INSTALL_ID_KEY, id);
    await handle.save();
    return id;
  } catch {
    return randomUuidV4();
  }
}

async function pageConfig(): Promise<AnalyticsPageConfig | null> {
  try {
    const c = await invoke("telemetry_get_page_config");
    if (c && typeof c.host === "string" && c.host !== "" && typeof c.projectKey === "string" && c.projectKey !== "") {
      return { host: c.host, projectKey: c.projectKey };
    }
  } catch {
    // An older back end without the command: no relay, nothing is sent.
  }
  return null;
}

/**
 * Starts analytics with the consent read at start-up; only the first call
 * does anything. Fails when the client could not start or the application
 * version could not be had; the back end has its consent and install id by
 * then, and the global error handlers are installed in every case.
 */
export async function startTelemetry(consent: boolean): Promise<void> {
  if (state.started) return;
  try {
    await startOnce(consent);
  } finally {
    markSettled();
  }
}

async function startOnce(consent: boolean): Promise<void> {
  state.started = true;
  state.consent = consent;

  const installId = await loadInstallId(env.settingsStore);
  state.installId = installId;

  let failure: unknown = null;
  const config = await pageConfig();
  if (config) {
    try {
      state.client = await env.clientFactory({ ...config, distinctId: installId, consent: () => state.consent });
    } catch (err) {
      failure = err;
    }
  }

  // The switch first: the back end sends as soon as it has an install id,
  // and must not do so in the gap when the user has said no.
  invoke("telemetry_set_enabled", { enabled: state.consent }).catch(() => {});
  invoke("telemetry_set_install_id", { id: installId }).catch(() => {});

  const platform = detectPlatform(env.userAgent());
  const supers: Properties = { source: "desktop.frontend", os: platform.os, os_arch: platform.os_arch };
  try {
    supers.app_version = await appVersion();
  } catch (err) {
    failure ??= err;
  }
  safely(() => state.client?.register(supers));
  installGlobalErrorHandlers();
  if (failure !== null) throw failure;
}

/** Applies a change of the user's choice (the settings page stores it first). */
export function applyTelemetryConsent(consent: boolean): void {
  state.consent = consent;
  if (!state.started) return;
  const client = state.client;
  if (consent) {
    safely(() => client?.opt_in_capturing());
  } else {
    // Straight through the client: consent is already off, so trackEvent
    // would drop it. The last event until analytics is turned on again.
    safely(() => client?.capture("settings.telemetry_toggled", { enabled: false }, { send_instantly: true }));
    safely(() => client?.opt_out_capturing());
  }
  invoke("telemetry_set_enabled", { enabled: consent }).catch(() => {});
}

/** Sends one event while analytics runs and the user allows it. Never fails. */
export function trackEvent(event: string, properties?: Properties): void {
  if (!state.started || !state.consent) return;
  const client = state.client;
  if (!client) return;
  safely(() => client.capture(event, properties));
}

/**
 * Sends one error report while analytics runs and the user allows it. The
 * message, the stack and every text among the properties are scrubbed.
 */
export function reportException(error: unknown, properties?: Properties): void {
  if (!state.started || !state.consent) return;
  const client = state.client;
  if (!client) return;
  safely(() => {
    const original = error instanceof Error ? error : new Error(textOf(error));
    const scrubbed = new Error(scrubPii(String(original.message ?? "")));
    scrubbed.name = original.name || "Error";
    if (typeof original.stack === "string" && original.stack !== "") scrubbed.stack = scrubPii(original.stack);
    else delete (scrubbed as { stack?: string }).stack;
    client.captureException(scrubbed, properties ? scrubValues(properties) : undefined);
  });
}

/** Writes the error to the console and reports it under its scope. */
export function logError(scope: string, message: string, properties?: Properties): void {
  safely(() => console.error(`[${scope}]`, message, properties ?? ""));
  reportException(new Error(`[${scope}] ${message}`), { scope, ...properties });
}

function installGlobalErrorHandlers(): void {
  if (state.handlersInstalled || typeof window === "undefined") return;
  state.handlersInstalled = true;
  window.addEventListener("error", (e: ErrorEvent) => {
    reportException(e.error ?? new Error(e.message), {
      source_handler: "window.error",
      filename: e.filename,
      lineno: e.lineno,
      colno: e.colno,
    });
  });
  window.addEventListener("unhandledrejection", (e: PromiseRejectionEvent) => {
    const reason = e.reason;
    reportException(reason instanceof Error ? reason : new Error(textOf(reason)), { source_handler: "unhandledrejection" });
  });
}

function textOf(value: unknown): string {
  if (typeof value === "string") return value;
  try {
    const json = JSON.stringify(value);
    if (typeof json === "string" && value !== null && typeof value === "object") return json;
  } catch {
    // fall through
  }
  return String(value);
}

function safely(f: () => void): void {
  try {
    f();
  } catch {
    // Analytics never fails its caller.
  }
}
