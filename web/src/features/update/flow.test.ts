import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { availableUpdate, updateFailureTexts } from "../../../test/double/updateFixtures";
import { startTelemetry } from "../../analytics/analytics";
import { freshPage, settle } from "../../../test/harness";
import { announceUpdate, checkForUpdates, CHECK_LIMIT_MS, detectUpgrade, installUpdate, LAST_LAUNCHED_KEY } from "./flow";

const toasts = vi.hoisted(() => {
  const shown: { kind: string; title: string; options?: Record<string, unknown> }[] = [];
  const record = (kind: string) => (title: string, options?: Record<string, unknown>) => {
    shown.push({ kind, title, options });
    return options?.id ?? `${kind}-${shown.length}`;
  };
  const toast = Object.assign(record("plain"), {
    success: record("success"),
    error: record("error"),
    loading: record("loading"),
    dismiss: () => {},
  });
  return { shown, toast };
});
vi.mock("sonner", () => ({ toast: toasts.toast }));

const relay = { host: "https://relay.test", projectKey: "phc_test" };

async function page(options: Parameters<typeof freshPage>[0] = {}) {
  const p = freshPage({ analytics: relay, ...options });
  toasts.shown.length = 0;
  await startTelemetry(true);
  return p;
}

const shown = () => toasts.shown.map((t) => `${t.kind}: ${t.title}${t.options?.description ? ` (${String(t.options.description)})` : ""}`);
const captured = (a: Awaited<ReturnType<typeof page>>["analytics"], name: string) =>
  a.calls.filter((c) => c.method === "capture" && c.args[0] === name).map((c) => c.args[1]);

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("checkForUpdates", () => {
  const announced = "plain: Update available — v0.3.1 (Faster champion select.)";
  it.each([
    // outcome, silent, toasts, check_completed
    ["none", true, [], [{ available: false, version: null }]],
    ["none", false, ["success: You're on the latest version."], [{ available: false, version: null }]],
    ["available", true, [announced], [{ available: true, version: "0.3.1" }]],
    ["available", false, [announced], [{ available: true, version: "0.3.1" }]],
    ["failure", true, [], []],
    ["failure", false, [`error: Update check failed (${updateFailureTexts.checkFailed})`], []],
    ["announced", true, [], [{ available: true, version: "0.3.1" }]],
    ["announced", false, [], [{ available: true, version: "0.3.1" }]],
  ] as const)("%s, silent %s", async (outcome, silent, toastsShown, completed) => {
    const { double, analytics } = await page();
    if (outcome !== "none") double.setValue("plugin:updater|check", availableUpdate);
    if (outcome === "failure") double.fail("plugin:updater|check", updateFailureTexts.checkFailed);
    if (outcome === "announced") {
      await announceUpdate(availableUpdate);
      toasts.shown.length = 0;
    }
    await checkForUpdates({ silent });
    expect(shown()).toEqual(toastsShown);
    expect(captured(analytics, "update.check_completed")).toEqual(completed);
    expect(captured(analytics, "update.failed")).toEqual(
      outcome === "failure" ? [{ stage: "check", message: updateFailureTexts.checkFailed }] : [],
    );
    expect(warn.mock.calls.some((c: unknown[]) => c[0] === "[updater] check failed")).toBe(outcome === "failure" && silent);
  });

  it("a visible check joins a running one and shows its outcome; a silent one returns at once", async () => {
    const { double, analytics } = await page({ latency: { "plugin:updater|check": 300 } });
    const scheduled = checkForUpdates({ silent: true });
    let joinedDone = false;
    const joined = checkForUpdates().then(() => (joinedDone = true));
    let silentDone = false;
    void checkForUpdates({ silent: true }).then(() => (silentDone = true));
    await settle();
    expect(silentDone).toBe(true);
    expect(joinedDone).toBe(false); // "Checking…" until the running check ends
    await Promise.all([scheduled, joined]);
    expect(shown()).toEqual(["success: You're on the latest version."]);
    expect(double.commands().filter((c) => c === "plugin:updater|check")).toHaveLength(1);
    expect(captured(analytics, "update.check_completed")).toHaveLength(1);

    // The same for a failure: the visible caller sees the error toast, no console warning.
    toasts.shown.length = 0;
    double.fail("plugin:updater|check", updateFailureTexts.checkFailed);
    await Promise.all([checkForUpdates({ silent: true }), checkForUpdates()]);
    expect(shown()).toEqual([`error: Update check failed (${updateFailureTexts.checkFailed})`]);
    expect(warn).not.toHaveBeenCalled();
    expect(captured(analytics, "update.failed")).toHaveLength(1);
  });

  it("gives up after 45 s and clears its mark", async () => {
    vi.useFakeTimers();
    const { double, analytics } = await page({ latency: { "plugin:updater|check": 10 * 60_000 } });
    const check = checkForUpdates();
    await vi.advanceTimersByTimeAsync(CHECK_LIMIT_MS - 1);
    expect(shown()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await check;
    expect(shown()).toEqual(["error: Update check failed (update check timed out)"]);
    expect(captured(analytics, "update.failed")).toEqual([{ stage: "check", message: "update check timed out" }]);
    double.setLatency(0);
    await checkForUpdates();
    expect(double.commands().filter((c) => c === "plugin:updater|check")).toHaveLength(2);
  });
});

describe("announceUpdate", () => {
  it("announces a release once per launch, with the notes or the fallback text", async () => {
    await page();
    await announceUpdate({ ...availableUpdate, body: "  \n " });
    await announceUpdate({ ...availableUpdate, body: "other notes" });
    await announceUpdate({ ...availableUpdate, version: "0.3.2", body: null });
    expect(shown()).toEqual([
      "plain: Update available — v0.3.1 (A new version of QUILLMERE is ready.)",
      "plain: Update available — v0.3.2 (A new version of QUILLMERE is ready.)",
    ]);
    const options = toasts.shown[0].options!;
    expect(options.duration).toBe(Infinity);
    expect(options.closeButton).toBe(false);
    expect((options.action as { label: string }).label).toBe("Install & restart");
  });

  it("Install & restart runs the install", async () => {
    const { double } = await page();
    await announceUpdate(availableUpdate);
    (toasts.shown[0].options!.action as { onClick: () => void }).onClick();
    await settle(10);
    expect(double.calls.filter((c) => c.cmd.startsWith("plugin:updater") || c.cmd.startsWith("plugin:process"))).toMatchObject([
      { cmd: "plugin:updater|download_and_install", args: { rid: 1 } },
      { cmd: "plugin:process|restart" },
    ]);
  });
});

describe("installUpdate", () => {
  it.each([
    ["success", null, null, ["loading: Downloading v0.3.1…", "success: Update installed — restarting."], [], true],
    [
      "signature mismatch",
      "plugin:updater|download_and_install",
      updateFailureTexts.signature,
      ["loading: Downloading v0.3.1…", `error: Update failed (${updateFailureTexts.signature})`],
      [{ stage: "download", message: updateFailureTexts.signature }],
      false,
    ],
    [
      "system-wide install",
      "plugin:updater|download_and_install",
      updateFailureTexts.systemWide,
      ["loading: Downloading v0.3.1…", `error: Update failed (${updateFailureTexts.systemWide})`],
      [{ stage: "download", message: updateFailureTexts.systemWide }],
      false,
    ],
    [
      "restart fails",
      "plugin:process|restart",
      updateFailureTexts.restart,
      ["loading: Downloading v0.3.1…", "success: Update installed — restarting.", `error: Update failed (${updateFailureTexts.restart})`],
      [{ stage: "install", message: updateFailureTexts.restart }],
      true,
    ],
  ] as const)("%s", async (_, failing, text, toastsShown, failed, restarted) => {
    const { double, analytics } = await page();
    if (failing && text) double.fail(failing, text);
    await installUpdate(availableUpdate);
    expect(shown()).toEqual(toastsShown);
    // Every later toast replaces the loading one.
    const loadingId = "loading-1";
    for (const t of toasts.shown.slice(1)) expect(t.options?.id).toBe(loadingId);
    expect(captured(analytics, "update.install_started")).toEqual([{ from_version: "0.3.0", to_version: "0.3.1" }]);
    expect(captured(analytics, "update.failed")).toEqual(failed);
    expect(double.commands().includes("plugin:process|restart")).toBe(restarted);
  });
});

describe("detectUpgrade", () => {
  it.each([
    ["first launch", undefined, [], "0.3.0"],
    ["upgrade", "0.2.9", [{ from_version: "0.2.9", to_version: "0.3.0" }], "0.3.0"],
    ["downgrade", "0.4.0", [{ from_version: "0.4.0", to_version: "0.3.0" }], "0.3.0"],
    ["same", "0.3.0", [], "0.3.0"],
  ] as const)("%s", async (_, stored, events, after) => {
    const files: Record<string, Record<string, unknown>> = stored === undefined ? {} : { "settings.json": { [LAST_LAUNCHED_KEY]: stored } };
    const { double, analytics } = freshPage({ analytics: relay, files });
    // Detection starts before analytics has: the event waits for it.
    const detecting = detectUpgrade();
    await settle(10);
    expect(captured(analytics, "update.installed")).toEqual([]);
    await startTelemetry(true);
    await detecting;
    await detectUpgrade(); // once per launch
    expect(captured(analytics, "update.installed")).toEqual(events);
    expect(double.file("settings.json")?.[LAST_LAUNCHED_KEY]).toBe(after);
    const wrote = double.calls.some((c) => c.cmd === "plugin:store|set" && c.args.key === LAST_LAUNCHED_KEY);
    expect(wrote).toBe(stored !== "0.3.0");
  });

  it("reports a failure under the updater's scope and does nothing else", async () => {
    const { double, analytics } = await page();
    double.fail("plugin:app|version", "no version");
    await detectUpgrade();
    expect(analytics.exceptions().map(([e, p]) => [e.message, p])).toEqual([
      ["[updater] upgrade detection failed", { scope: "updater", error: "no version" }],
    ]);
    expect(captured(analytics, "update.installed")).toEqual([]);
  });
});
