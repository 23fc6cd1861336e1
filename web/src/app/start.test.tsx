import { act } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { analyticsState } from "../analytics/analytics";
import { autoImport, champSelect, debug, pickSuggestions } from "../stores/settings";
import { freshPage, settle } from "../../test/harness";
import { startPage, type StartedPage } from "./start";

const relay = { host: "https://relay.test", projectKey: "phc_x" };
let page: StartedPage | null = null;

afterEach(() => {
  act(() => page?.root.unmount());
  page = null;
  vi.restoreAllMocks();
});

async function start(options: Parameters<typeof freshPage>[0]) {
  const harness = freshPage(options);
  const element = document.createElement("div");
  document.body.append(element);
  await act(async () => {
    page = startPage(element);
    await page.analytics;
    await settle();
  });
  return harness;
}

describe("the start", () => {
  it("with no settings file: analytics on, every setting at its default, no debug channel call", async () => {
    const { double, analytics } = await start({ analytics: relay });
    expect(analyticsState()).toMatchObject({ started: true, consent: true });
    expect(analytics.events()).toContain("app.launched");
    expect(double.commands()).not.toContain("debug_set_channel");
    expect(autoImport.read()).toEqual({ enabled: true, tier: "emerald_plus", region: "global" });
    expect(champSelect.read()).toEqual({ showHoverBuild: false });
    expect(pickSuggestions.read()).toEqual({ favorableOnly: false });
    expect(debug.read()).toEqual({ lcu: false });
  });

  it("opens the settings file first and loads the bindings in their order, then the rest", async () => {
    const { double } = await start({});
    const calls = double.calls.map((c) => `${c.cmd} ${String(c.args.path ?? c.args.key ?? c.args.event ?? "")}`.trim());
    expect(calls.slice(0, 2)).toEqual(["plugin:store|load settings.json", "plugin:store|load accounts.json"]);
    // The two files are independent: their reads interleave.
    const accounts = ["plugin:store|get accounts", "plugin:store|get currentPuuid"];
    const gets = calls.filter((c) => c.startsWith("plugin:store|get"));
    expect(gets.filter((c) => accounts.includes(c))).toEqual(accounts);
    expect(gets.filter((c) => !accounts.includes(c))).toEqual([
      "plugin:store|get recentSearches",
      "plugin:store|get autoImport",
      "plugin:store|get autoUpdate",
      "plugin:store|get telemetry",
      "plugin:store|get debug",
      "plugin:store|get pickSuggestions",
      "plugin:store|get champSelect",
      "plugin:store|get runeOverrides",
      // The consent, read straight from the file, then the install id.
      "plugin:store|get telemetry",
      "plugin:store|get telemetry.install_id",
      // The first drawing's upgrade detection: the previous launch's version.
      "plugin:store|get app.last_launched_version",
    ]);
    // Both subscriptions start at the first drawing, each with its catch-up.
    for (const [listen, catchUp] of [
      ["plugin:event|listen lcu-status", "lcu_is_connected"],
      ["plugin:event|listen champ-select:update", "lcu_get_champ_select_snapshot"],
    ]) {
      expect(calls.indexOf(listen)).toBeGreaterThan(-1);
      expect(calls.indexOf(catchUp)).toBeGreaterThan(calls.indexOf(listen));
    }
  });

  it("sets each debug channel of the file once, merged over the default", async () => {
    const { double } = await start({ files: { "settings.json": { debug: { lcu: true, ws: false } } } });
    expect(double.calls.filter((c) => c.cmd === "debug_set_channel").map((c) => c.args)).toEqual([
      { channel: "lcu", enabled: true },
      { channel: "ws", enabled: false },
    ]);
  });

  it("with stored consent off tells the back end before the install id and sends no launch event", async () => {
    const { double, analytics } = await start({ analytics: relay, files: { "settings.json": { telemetry: { enabled: false } } } });
    const t = double.calls.filter((c) => c.cmd.startsWith("telemetry_set_"));
    expect(t.map((c) => [c.cmd, c.args.enabled ?? "id"])).toEqual([
      ["telemetry_set_enabled", false],
      ["telemetry_set_install_id", "id"],
    ]);
    expect(analytics.optedOut()).toBe(true);
    expect(analytics.events()).toEqual([]);
  });

  it("carries on without analytics when it cannot start, and says so", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { analytics } = await start({ analytics: relay, failures: { "plugin:app|version": "no version" } });
    expect(warn).toHaveBeenCalledWith("[telemetry] init failed", "no version");
    expect(analytics.events()).not.toContain("app.launched");
    expect(document.querySelector("[data-app-root]")).not.toBeNull();
  });

  it("still starts when neither store file can be opened", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await start({ failures: { "plugin:store|load": "store not allowed" } });
    expect(document.querySelector("[data-app-root]")).not.toBeNull();
    expect(autoImport.read().tier).toBe("emerald_plus");
  });
});
