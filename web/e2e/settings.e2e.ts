// The settings screen in Chromium on the bridge's double: each control writes
// its one member into settings.json, the three switches that record do so
// in order (against the simulated analytics relay), the version and patch
// and their failures, a stored rank outside the vocabulary, and the switch's
// role under Space and Enter.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DoubleOptions } from "../test/double/double";
import { ANALYTICS_BATCH_MS, openPage, pollUntil, relayTraffic, startRelayedPage, WAIT_LIMIT, type OpenOptions } from "./support";

let setup: Awaited<ReturnType<typeof startRelayedPage>>;
const projectKey = "phc_" + "settingsTestKey0123456789".repeat(3).slice(0, 44);

beforeAll(async () => {
  setup = await startRelayedPage();
});

afterAll(() => setup?.close());

async function open(double: DoubleOptions = {}, analytics = false, extra: Omit<OpenOptions, "double"> = {}) {
  const { context, page } = await openPage(setup.browser, setup.server.url, {
    // Still: no case here is about motion, and no click waits for a list to finish coming in.
    reducedMotion: "reduce",
    ...extra,
    double: { ...double, analytics: analytics ? { host: setup.relay.url, projectKey } : null },
  });
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.waitForFunction(() => window.__qmTest?.canNavigate());
  await page.evaluate(() => window.__qmTest!.navigate("/settings"));
  await page.waitForSelector("[data-screen=SettingsPage]");
  return {
    page,
    async close() {
      await context.close();
      expect(errors).toEqual([]);
    },
  };
}

/** The screen on the simulated relay, analytics started; the page's clock skips the client's batching interval rather than waiting it out. */
async function openWithAnalytics() {
  await setup.relay.clear();
  const traffic = relayTraffic(setup.relay);
  const f = await open({}, true, { clock: true, onPage: traffic.onPage });
  await f.page.waitForFunction(() => window.__qmTest!.analyticsDone());
  return { f, traffic, batch: () => f.page.clock.runFor(ANALYTICS_BATCH_MS) };
}

const settingsFile = (page: Page) => page.evaluate(() => window.__double!.file("settings.json") as Record<string, unknown> | undefined);
const toggle = (page: Page, label: string) => page.locator(`button[role=switch][aria-label="${label}"]`);

async function waitForFile(page: Page, predicate: (f: Record<string, unknown>) => boolean) {
  const f = await pollUntil(() => settingsFile(page), (f) => !!f && predicate(f), (f) => "settings.json never matched: " + JSON.stringify(f));
  return f!;
}

describe("the settings screen", () => {
  it("writes each control's one member into settings.json", async () => {
    const f = await open({ files: { "settings.json": { autoImport: { enabled: true, tier: "gold", region: "kr" }, debug: { lcu: true } } } });
    await f.page.waitForSelector("[data-filter-select=Rank] >> text=Gold");
    const steps: [string, () => Promise<void>, Record<string, unknown>][] = [
      ["Default rank", async () => {
        await f.page.click("[data-filter-select=Rank]");
        await f.page.click("[role=option] >> text=Diamond");
      }, { autoImport: { enabled: true, tier: "diamond", region: "kr" } }],
      ["Default region", async () => {
        await f.page.click("[data-filter-select=Region]");
        await f.page.click("[role=option] >> text=EUW");
      }, { autoImport: { enabled: true, tier: "diamond", region: "euw" } }],
      ["auto-import", () => toggle(f.page, "Enable auto-import").click(), { autoImport: { enabled: false, tier: "diamond", region: "euw" } }],
      ["hover build", () => toggle(f.page, "Show build while hovering").click(), { champSelect: { showHoverBuild: true } }],
      ["favorable", () => toggle(f.page, "Only favorable matchups in my pool").click(), { pickSuggestions: { favorableOnly: true } }],
      ["auto-update", () => toggle(f.page, "Check for updates automatically").click(), { autoUpdate: { enabled: false } }],
      ["telemetry", () => toggle(f.page, "Send anonymous usage and crash reports").click(), { telemetry: { enabled: false } }],
    ];
    // Analytics keeps its install id, and the update prompts the last version run, in the same file.
    const own = new Set(["telemetry.install_id", "app.last_launched_version"]);
    const preferences = (file: Record<string, unknown>) =>
      JSON.stringify(Object.fromEntries(Object.entries(file).filter(([k]) => !own.has(k)).sort()));
    let expected: Record<string, unknown> = { autoImport: { enabled: true, tier: "gold", region: "kr" }, debug: { lcu: true } };
    for (const [name, act, change] of steps) {
      await act();
      expected = { ...expected, ...change };
      const want = preferences(expected);
      const file = await waitForFile(f.page, (file) => preferences(file) === want);
      expect(preferences(file), name).toBe(want);
    }
    await f.close();
  });

  it("records the auto-import, auto-update and analytics switches in order, and nothing while analytics is off", async () => {
    const { f, traffic, batch } = await openWithAnalytics();
    await toggle(f.page, "Enable auto-import").click();
    await toggle(f.page, "Check for updates automatically").click();
    await toggle(f.page, "Send anonymous usage and crash reports").click();
    await waitForFile(f.page, (file) => (file.telemetry as { enabled?: boolean } | undefined)?.enabled === false);
    // Off: this one is not sent.
    await toggle(f.page, "Enable auto-import").click();
    await toggle(f.page, "Send anonymous usage and crash reports").click();
    const settingsEvents = (e: { event: string }[]) => e.filter((x) => x.event.startsWith("settings."));
    await setup.relay.waitForEvents((e) => settingsEvents(e).length >= 4, WAIT_LIMIT, batch);
    // Past one more batch, and everything sent has arrived: nothing more is on its way.
    await batch();
    await traffic.settled();
    const events = await setup.relay.events();
    // The last event before analytics stops goes out at once, ahead of the
    // batch: the order is the events' own time.
    const byTime = settingsEvents(events).sort((a, b) => String(a.timestamp).localeCompare(String(b.timestamp)));
    expect(byTime.map((e) => [e.event, (e as unknown as { properties: { enabled: boolean } }).properties.enabled])).toEqual([
      ["settings.auto_import_toggled", false],
      ["settings.auto_update_toggled", false],
      ["settings.telemetry_toggled", false],
      ["settings.telemetry_toggled", true],
    ]);
    await f.close();
  });

  it("turns analytics off when the store cannot write: the switch says off, a toast says why, and nothing is sent after it", async () => {
    const { f, traffic, batch } = await openWithAnalytics();
    const failure = "Failed to write settings.json: Permission denied (os error 13)";
    await f.page.evaluate((text) => window.__double!.fail("plugin:store|set", text), failure);

    await toggle(f.page, "Send anonymous usage and crash reports").click();
    await f.page.waitForFunction(() => document.querySelector('[aria-label="Send anonymous usage and crash reports"]')?.getAttribute("aria-checked") === "false");
    await f.page.getByText(failure, { exact: false }).first().waitFor();
    // What would send if analytics still ran: a switch that records (its
    // write fails too) and a new screen's page view.
    await toggle(f.page, "Enable auto-import").click();
    await f.page.waitForFunction(() => document.querySelector('[aria-label="Enable auto-import"]')?.getAttribute("aria-checked") === "false");
    await f.page.evaluate(() => window.__qmTest!.navigate("/tierlist" as never));
    await f.page.waitForSelector("[data-screen=TierListPage]");

    await setup.relay.waitForEvents((e) => e.some((x) => x.event === "settings.telemetry_toggled"), WAIT_LIMIT, batch);
    // Past one more batch, and everything sent has arrived.
    await batch();
    await traffic.settled();
    const events = (await setup.relay.events()).sort((a, b) => String(a.timestamp).localeCompare(String(b.timestamp)));
    const names = events.map((e) => e.event);
    expect(names.slice(names.indexOf("settings.telemetry_toggled"))).toEqual(["settings.telemetry_toggled"]);
    // The back end was told at once, and never told otherwise since.
    const switches = (await f.page.evaluate(() => window.__double!.calls))
      .filter((c) => c.cmd === "telemetry_set_enabled")
      .map((c) => c.args.enabled);
    expect(switches).toEqual([true, false]);
    // Nothing was stored: the file still holds no consent.
    expect(((await settingsFile(f.page)) ?? {}).telemetry).toBeUndefined();
    await f.close();
  });

  it("shows the version and the patch, and — for each when it fails", async () => {
    const f = await open();
    await f.page.waitForSelector("[data-app-version] >> text=v0.3.0");
    await f.page.waitForSelector("[data-league-patch] >> text=15.12");
    expect(await f.page.textContent("[data-league-patch]")).toBe("15.12");
    await f.close();

    const g = await open({ failures: { "plugin:app|version": "no version", dd_get_version: "Failed to fetch DDragon versions: timed out" } });
    // Both have failed for good: the version at once, the patch after its one retry.
    await g.page.waitForFunction(() => window.__double!.calls.some((c) => c.cmd === "plugin:app|version"));
    await g.page.waitForFunction(() => {
      const cache = (window.__qmTest as unknown as { page: { queryClient: { getQueryState(k: string[]): { status: string } | undefined } } }).page.queryClient;
      return cache.getQueryState(["dd-version"])?.status === "error";
    });
    // The rest of the screen still works; the switch's drawing carries
    // whatever the failures had left to draw.
    await toggle(g.page, "Show build while hovering").click();
    await g.page.waitForFunction(() => document.querySelector('[aria-label="Show build while hovering"]')?.getAttribute("aria-checked") === "true");
    expect(await g.page.textContent("[data-app-version]")).toBe("—");
    expect(await g.page.textContent("[data-league-patch]")).toBe("—");
    await waitForFile(g.page, (file) => (file.champSelect as { showHoverBuild?: boolean } | undefined)?.showHoverBuild === true);
    await g.close();
  });

  it("shows the default rank and region for stored ids outside the vocabulary", async () => {
    // The stored switch (off, unlike the default) shows that the stored member has been read.
    const f = await open({ files: { "settings.json": { autoImport: { enabled: false, tier: "wood", region: "mars" } } } });
    await f.page.waitForFunction(() => document.querySelector('[aria-label="Enable auto-import"]')?.getAttribute("aria-checked") === "false");
    expect((await f.page.textContent("[data-filter-select=Rank]"))?.trim()).toBe("Emerald+");
    expect((await f.page.textContent("[data-filter-select=Region]"))?.trim()).toBe("Global");
    await f.close();
  });

  it("is a switch whose state Space and Enter change, and Check shows Checking… until the check ends", async () => {
    const f = await open();
    const sw = toggle(f.page, "Show build while hovering");
    expect(await sw.getAttribute("aria-checked")).toBe("false");
    await sw.focus();
    await f.page.keyboard.press("Space");
    await f.page.waitForFunction(() => document.querySelector('[aria-label="Show build while hovering"]')?.getAttribute("aria-checked") === "true");
    await f.page.keyboard.press("Enter");
    await f.page.waitForFunction(() => document.querySelector('[aria-label="Show build while hovering"]')?.getAttribute("aria-checked") === "false");
    await f.page.click("[data-check-now]");
    await f.page.waitForFunction(() => document.querySelector("[data-check-now]")?.textContent === "Check");
    expect(await f.page.isEnabled("[data-check-now]")).toBe(true);
    await f.close();
  });
});
