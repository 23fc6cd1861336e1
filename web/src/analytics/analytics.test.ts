// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { freshPage, settle } from "../../test/harness";
import {
  analyticsState,
  applyTelemetryConsent,
  configureAnalytics,
  INSTALL_ID_KEY,
  logError,
  reportException,
  startTelemetry,
  trackEvent,
} from "./analytics";

const relay = { host: "https://relay.test", projectKey: "phc_" + "k".repeat(44) };
const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

afterEach(() => vi.restoreAllMocks());

describe("start", () => {
  it.each([true, false])("with consent %s tells the back end the switch before the install id", async (consent) => {
    const { double } = freshPage({ analytics: relay });
    await startTelemetry(consent);
    const sent = double.calls.filter((c) => c.cmd.startsWith("telemetry_set_"));
    expect(sent.map((c) => c.cmd)).toEqual(["telemetry_set_enabled", "telemetry_set_install_id"]);
    expect(sent[0].args).toEqual({ enabled: consent });
    expect(sent[1].args.id).toMatch(uuidV4);
  });

  it("makes the install id once, saves it at once, and reuses it on the next start", async () => {
    const first = freshPage({ analytics: relay });
    await startTelemetry(true);
    const id = analyticsState().installId;
    expect(id).toMatch(uuidV4);
    // Saved explicitly, not after the store's quiet period.
    expect(first.double.file("settings.json")).toEqual({ [INSTALL_ID_KEY]: id });
    expect(first.analytics.settings[0]).toMatchObject({ ...relay, distinctId: id });

    const second = freshPage({ analytics: relay, files: { "settings.json": first.double.file("settings.json")! } });
    await startTelemetry(true);
    expect(analyticsState().installId).toBe(id);
    expect(second.double.calls.find((c) => c.cmd === "telemetry_set_install_id")?.args).toEqual({ id });
    expect(second.double.commands()).not.toContain("plugin:store|save");
  });

  it("uses an id for this page life only when the store fails", async () => {
    const { double } = freshPage({ analytics: relay, failures: { "plugin:store|load": "store not allowed" } });
    await startTelemetry(true);
    expect(analyticsState().installId).toMatch(uuidV4);
    expect(double.writes).toEqual([]);
  });

  it("registers the super properties", async () => {
    const { analytics } = freshPage({ analytics: relay });
    await startTelemetry(true);
    expect(analytics.calls.find((c) => c.method === "register")?.args[0]).toEqual({
      source: "desktop.frontend",
      os: "linux",
      os_arch: "x86_64",
      app_version: "0.3.0",
    });
  });

  it.each([
    ["no relay named", null],
    ["the command unknown to the back end", "fail"],
  ])("with %s creates no client and sends nothing, but still tells the back end", async (_, how) => {
    const { double, analytics } = freshPage(
      how === "fail" ? { failures: { telemetry_get_page_config: "Command telemetry_get_page_config not found" } } : {},
    );
    await startTelemetry(true);
    trackEvent("app.launched");
    reportException(new Error("x"));
    expect(analytics.settings).toEqual([]);
    expect(analytics.calls).toEqual([]);
    expect(double.commands()).toContain("telemetry_set_install_id");
  });

  it("with consent off opts the client out at once, and nothing is captured", async () => {
    const { analytics } = freshPage({ analytics: relay });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await startTelemetry(false);
    trackEvent("app.launched");
    reportException(new Error("x"));
    logError("lcu", "y");
    expect(analytics.optedOut()).toBe(true);
    expect(analytics.calls.map((c) => c.method)).toEqual(["opt_out_capturing", "register"]);
  });

  it("installs the global error handlers even when the version cannot be had, and says it failed", async () => {
    const { analytics } = freshPage({ analytics: relay, failures: { "plugin:app|version": "no version" } });
    await expect(startTelemetry(true)).rejects.toBe("no version");
    expect(analytics.calls.find((c) => c.method === "register")?.args[0]).toEqual({
      source: "desktop.frontend",
      os: "linux",
      os_arch: "x86_64",
    });
    window.dispatchEvent(new ErrorEvent("error", { message: "boom at 10.1.2.3", filename: "app.js", lineno: 3, colno: 9 }));
    const [err, props] = analytics.exceptions()[0];
    expect(err.message).toBe("boom at <ip>");
    expect(props).toEqual({ source_handler: "window.error", filename: "app.js", lineno: 3, colno: 9 });
  });

  it("drops events asked for before it has started and while it starts", async () => {
    const { double, analytics } = freshPage({ analytics: relay, latency: { "plugin:store|load": 20 } });
    trackEvent("early");
    const starting = startTelemetry(true);
    trackEvent("meanwhile");
    await starting;
    trackEvent("after");
    expect(analytics.events()).toEqual(["after"]);
    expect(double.commands().filter((c) => c === "telemetry_set_enabled")).toHaveLength(1);
    await startTelemetry(true); // only the first call does anything
    expect(double.commands().filter((c) => c === "telemetry_set_enabled")).toHaveLength(1);
  });
});

describe("reports", () => {
  it("scrub the message, the stack and every text among the properties, keep the name", async () => {
    const { analytics } = freshPage({ analytics: relay });
    await startTelemetry(true);
    const e = new TypeError("no profile: Faker#KR1");
    e.stack = "TypeError: no profile: Faker#KR1\n    at load (app.js:1:2)";
    reportException(e, { route: "/summoner-profile/:region/:gameName/:tagLine", error: "seen at 10.0.0.1", n: 4 });
    const [sent, props] = analytics.exceptions()[0];
    expect(sent).not.toBe(e);
    expect(sent.name).toBe("TypeError");
    expect(sent.message).toBe("no profile: <name>#<tag>");
    expect(sent.stack).toBe("TypeError: no profile: <name>#<tag>\n    at load (app.js:1:2)");
    expect(props).toEqual({ route: "/summoner-profile/:region/:gameName/:tagLine", error: "seen at <ip>", n: 4 });
  });

  it.each([
    ["a plain text", "LCU not connected", "LCU not connected"],
    ["a number", 42, "42"],
    ["an object", { code: 7 }, '{"code":7}'],
  ])("turn %s into an error with that text", async (_, value, message) => {
    const { analytics } = freshPage({ analytics: relay });
    await startTelemetry(true);
    reportException(value);
    expect(analytics.exceptions()[0][0].message).toBe(message);
  });

  it("of unhandled rejections carry their reason as the message", async () => {
    const { analytics } = freshPage({ analytics: relay });
    await startTelemetry(true);
    const event = new Event("unhandledrejection") as PromiseRejectionEvent;
    Object.assign(event, { reason: "Failed to fetch DDragon versions: timeout" });
    window.dispatchEvent(event);
    const [err, props] = analytics.exceptions().at(-1)!;
    expect(err.message).toBe("Failed to fetch DDragon versions: timeout");
    expect(props).toEqual({ source_handler: "unhandledrejection" });
  });

  it("logError writes to the console and reports the scope in brackets", async () => {
    const { analytics } = freshPage({ analytics: relay });
    await startTelemetry(true);
    const console = vi.spyOn(globalThis.console, "error").mockImplementation(() => {});
    logError("updater", "upgrade detection failed", { error: "bad version" });
    logError("saved-accounts", "refusing to upsert invalid account");
    expect(console.mock.calls).toEqual([
      ["[updater]", "upgrade detection failed", { error: "bad version" }],
      ["[saved-accounts]", "refusing to upsert invalid account", ""],
    ]);
    const sent = analytics.exceptions();
    expect(sent.map(([e]) => e.message)).toEqual([
      "[updater] upgrade detection failed",
      "[saved-accounts] refusing to upsert invalid account",
    ]);
    expect(sent.map(([, p]) => p)).toEqual([{ scope: "updater", error: "bad version" }, { scope: "saved-accounts" }]);
  });

  it("never fail their caller, whatever the client does", async () => {
    freshPage({ analytics: relay });
    configureAnalytics({
      clientFactory: async () => ({
        capture: () => {
          throw new Error("client broke");
        },
        captureException: () => {
          throw new Error("client broke");
        },
        register: () => {},
        opt_in_capturing: () => {},
        opt_out_capturing: () => {},
      }),
    });
    await startTelemetry(true);
    expect(() => trackEvent("x")).not.toThrow();
    expect(() => reportException(new Error("y"))).not.toThrow();
  });
});

describe("consent", () => {
  it("changed before start only sets the flag", async () => {
    const { double, analytics } = freshPage({ analytics: relay });
    applyTelemetryConsent(false);
    await settle();
    expect(double.calls).toEqual([]);
    expect(analytics.calls).toEqual([]);
    expect(analyticsState().consent).toBe(false);
  });

  it("turned off sends one last event straight through the client, then opts out; turned on opts in", async () => {
    const { double, analytics } = freshPage({ analytics: relay });
    await startTelemetry(true);
    analytics.calls.length = 0;
    double.calls.length = 0;

    applyTelemetryConsent(false);
    trackEvent("search.opened");
    reportException(new Error("after opt-out"));
    expect(analytics.calls).toEqual([
      { method: "capture", args: ["settings.telemetry_toggled", { enabled: false }, { send_instantly: true }] },
      { method: "opt_out_capturing", args: [] },
    ]);

    applyTelemetryConsent(true);
    trackEvent("settings.telemetry_toggled", { enabled: true });
    expect(analytics.calls.slice(2)).toEqual([
      { method: "opt_in_capturing", args: [] },
      { method: "capture", args: ["settings.telemetry_toggled", { enabled: true }] },
    ]);
    expect(double.calls.map((c) => [c.cmd, c.args])).toEqual([
      ["telemetry_set_enabled", { enabled: false }],
      ["telemetry_set_enabled", { enabled: true }],
    ]);
  });
});
