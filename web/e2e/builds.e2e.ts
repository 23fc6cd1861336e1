// The champion page and the champion-select page in Chromium on the bridge's
// double, with the real 15.12.1 catalogues and full matchup lists: the
// queries they make, the imports and their states, the redirect, and what
// the automatic import writes into the client.
import { mkdirSync } from "node:fs";
import { resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { DoubleOptions } from "../test/double/double";
import { champSelectSnapshot, idleSnapshot } from "../test/double/fixtures";
import { champions, items, realBuild, runes, runeTrees, summonerSpells } from "./buildsData";
import { AnalyticsRelay, calls, openPage, servePage, startRelayedPage, waitForCalls, type CallRecord, type OpenOptions } from "./support";
import { answered, clickInPopover, drawingAtRest, pauseClock, recordAnswers } from "./waits";

let setup: Awaited<ReturnType<typeof startRelayedPage>>;
let browser: Browser;
let relay: AnalyticsRelay;
let server: Awaited<ReturnType<typeof servePage>>;
const projectKey = "phc_" + "buildsTestKey0123456789".repeat(3).slice(0, 44);

beforeAll(async () => {
  setup = await startRelayedPage();
  ({ browser, relay, server } = setup);
});
afterAll(() => setup?.close());
beforeEach(() => relay.clear());

const builds = Object.fromEntries(
  [
    [103, "ahri", "Ahri"],
    [157, "yasuo", "Yasuo"],
    [266, "aatrox", "Aatrox"],
  ].map(([id, slug, name]) => [slug, realBuild(id as number, name as string)]),
);

// The relay's answer echoes the query: the lane asked for, "middle" without one.
const handlers = `
  const builds = ${JSON.stringify(builds)};
  window.__double.setHandler("lolalytics_get_champion", (a) => {
    const b = builds[a.slug];
    if (!b) throw "Quillmere API /champion/" + a.slug + " → 404: {}";
    return { ...b, queue: a.queue ?? "ranked", tier: a.tier, region: a.region, lane: a.queue === "ranked" ? (a.lane ?? "middle") : "all" };
  });
`;

interface Opened {
  page: Page;
  close(): Promise<void>;
}

async function open(options: Omit<OpenOptions, "double"> & { double?: DoubleOptions; analytics?: boolean; path?: string } = {}): Promise<Opened> {
  const d = options.double ?? {};
  const double: DoubleOptions = {
    connected: true,
    ...d,
    values: {
      lolalytics_list_champions: champions,
      dd_get_rune_trees: runeTrees,
      dd_get_runes: runes,
      dd_get_summoner_spells: summonerSpells,
      dd_get_items: items,
      ...d.values,
    },
    analytics: options.analytics ? { host: relay.url, projectKey } : null,
  };
  // Still unless a case is about motion: no click waits for an element to finish coming in.
  const reducedMotion = options.reducedMotion ?? "reduce";
  const { context, page } = await openPage(browser, server.url, { ...options, reducedMotion, double, before: handlers });
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.waitForFunction(() => window.__qmTest?.canNavigate());
  if (options.path) await go(page, options.path);
  return {
    page,
    async close() {
      await context.close();
      expect(errors).toEqual([]);
    },
  };
}

const go = async (page: Page, path: string) => {
  await page.evaluate((p) => window.__qmTest!.navigate(p as never), path);
  await page.waitForFunction((p) => window.__qmTest!.path() === p, path);
};
const path = (page: Page) => page.evaluate(() => window.__qmTest!.path() as unknown as string);
const champCalls = async (page: Page) => (await calls(page)).filter((c) => c.cmd === "lolalytics_get_champion").map((c) => c.args);
const named = (cmd: string) => (c: CallRecord[]) => c.filter((x) => x.cmd === cmd);
const snapshot = (page: Page, s: object) => page.evaluate((v) => window.__double!.setSnapshot(v), s);
const pressedLane = (page: Page) => page.getAttribute("[data-lane-toggle] [aria-pressed=true]", "data-lane");
const panel = (page: Page) => page.waitForSelector("[data-build-panel]");

/** Opens spell slot `slot`'s picker and chooses spell `id` in it. */
async function chooseSpell(page: Page, slot: 1 | 2, id: number) {
  const trigger = page.getByRole("button", { name: new RegExp(`Choose summoner spell ${slot}`) });
  await trigger.click();
  const dialog = page.getByRole("dialog", { name: `Choose summoner spell ${slot}` });
  await dialog.waitFor();
  await clickInPopover(trigger, dialog.locator(`[data-spell-option='${id}']`));
  await dialog.waitFor({ state: "detached" });
}

const inSelect = (extra: object = {}) => ({ ...champSelectSnapshot, championId: 0, championPickIntent: 103, ...extra });
const locked = (extra: object = {}) => inSelect({ championId: 103, pickLockedIn: true, canHoverChampion: false, ...extra });

/**
 * A toast that shows all of these texts at once: one look for all its lines,
 * as it leaves after its time, which a slow machine can let pass between two.
 */
const toastWith = (page: Page, ...texts: string[]) =>
  texts.reduce((l, t) => l.filter({ hasText: t }), page.locator("[data-sonner-toast]"));

describe("the champion page", () => {
  it("queries the route's filters, follows the reply's lane, and asks again for each filter", async () => {
    const o = await open({ path: "/champion/ahri" });
    await panel(o.page);
    expect(await champCalls(o.page)).toEqual([{ slug: "ahri", queue: "ranked", tier: "emerald_plus", region: "global" }]);
    expect(await pressedLane(o.page)).toBe("middle");

    await o.page.click("[data-lane-toggle] [data-lane=all]");
    await o.page.waitForFunction(() => document.querySelector("[data-lane-toggle] [aria-pressed=true]")?.getAttribute("data-lane") === "all");
    // "All" was the cached query's own key: nothing new, and the picker stays on All.
    expect(await champCalls(o.page)).toHaveLength(1);

    await o.page.getByRole("combobox", { name: "Build mode" }).click();
    await o.page.getByRole("option", { name: "ARAM" }).click();
    await waitForCalls(o.page, (c) => named("lolalytics_get_champion")(c).length === 2);
    expect((await champCalls(o.page))[1]).toEqual({ slug: "ahri", queue: "aram", tier: "emerald_plus", region: "global" });
    expect(await o.page.locator("[data-lane-toggle]").count()).toBe(0);
    await o.page.getByRole("combobox", { name: "Build mode" }).click();
    await o.page.getByRole("option", { name: "Ranked" }).click();
    await o.page.waitForSelector("[data-lane-toggle]");
    expect(await pressedLane(o.page)).toBe("all");
    expect(await champCalls(o.page)).toHaveLength(2);

    await go(o.page, "/champion/yasuo/master/support/kr");
    await waitForCalls(o.page, (c) => named("lolalytics_get_champion")(c).length === 3);
    expect((await champCalls(o.page))[2]).toEqual({ slug: "yasuo", queue: "ranked", tier: "emerald_plus", region: "global", lane: "support" });
    await o.close();
  });

  it("seeds rank, lane and region from a full route", async () => {
    const o = await open({ path: "/champion/yasuo/master/support/kr" });
    await panel(o.page);
    expect(await champCalls(o.page)).toEqual([{ slug: "yasuo", queue: "ranked", tier: "master", region: "kr", lane: "support" }]);
    expect(await pressedLane(o.page)).toBe("utility");
    await o.close();
  });

  it("imports runes and shows the import's states, 'imported' for 1.5 s, and the toast for no free slot", async () => {
    const o = await open({ clock: true, path: "/champion/ahri", double: { latency: { lcu_apply_rune_page: 400 } } });
    await panel(o.page);
    const button = o.page.getByRole("button", { name: "Import to client" });
    // Every state the button passes through, as the page draws it.
    await o.page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { __states: string[] }).__states = seen;
      new MutationObserver(() => {
        const v = document.querySelector("[data-import-button]")?.getAttribute("data-import-button") ?? "";
        if (seen[seen.length - 1] !== v) seen.push(v);
      }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ["data-import-button"] });
    });
    const states = () => o.page.evaluate(() => (window as unknown as { __states: string[] }).__states.join(","));
    // The write answers 400 ms after it leaves, on the page's clock held still.
    await pauseClock(o.page);
    await button.click();
    await o.page.waitForFunction(() => (window as unknown as { __states: string[] }).__states.join(",") === "pending");
    await o.page.clock.runFor(399);
    expect(await states()).toBe("pending");
    await o.page.clock.runFor(1);
    await o.page.waitForFunction(() => (window as unknown as { __states: string[] }).__states.join(",") === "pending,ok");
    // "Imported" holds 1500 ms, then the button is back.
    await o.page.clock.runFor(1499);
    expect(await states()).toBe("pending,ok");
    await o.page.clock.runFor(1);
    await o.page.waitForFunction(() => (window as unknown as { __states: string[] }).__states.join(",") === "pending,ok,idle");
    await o.page.clock.resume();
    const pages = named("lcu_apply_rune_page")(await calls(o.page));
    expect(pages.map((c) => c.args)).toEqual([
      { args: { name: "QUILLMERE — Ahri", primaryStyleId: 8100, subStyleId: 8200, selectedPerkIds: [8112, 8139, 8138, 8106, 8226, 8210, 5008, 5008, 5011] } },
    ]);
    // Outside champion select the spells are left alone.
    expect(named("lcu_set_my_spells")(await calls(o.page))).toEqual([]);

    await o.page.evaluate(() => window.__double!.setValue("lcu_apply_rune_page", { pageId: null, status: "nofreeslot" }));
    await button.click();
    await toastWith(o.page, "No free rune page slot", "Delete a rune page in the League client, then apply again.").waitFor();
    await o.close();
  });

  it("toasts a failed spell write in champion select with the back end's text", async () => {
    const o = await open({
      double: {
        snapshot: inSelect({ spell1Id: 4, spell2Id: 14 }),
        failures: { lcu_set_my_spells: "LCU PATCH /lol-champ-select/v1/session/my-selection → 500 Internal Server Error" },
        files: { "settings.json": { autoImport: { enabled: false, tier: "emerald_plus", region: "global" } } },
      },
    });
    await o.page.waitForFunction(() => window.__qmTest!.path() === "/champ-select");
    await go(o.page, "/champion/ahri");
    await panel(o.page);
    await chooseSpell(o.page, 2, 6);
    await o.page.getByRole("button", { name: "Import to client" }).click();
    await toastWith(o.page, "Runes imported, but spell import failed", "LCU PATCH /lol-champ-select/v1/session/my-selection → 500 Internal Server Error").waitFor();
    expect(named("lcu_set_my_spells")(await calls(o.page)).map((c) => c.args)).toEqual([{ spell1Id: 4, spell2Id: 6 }]);
    await o.close();
  });

  it("shows rune trees that could not be loaded as a failure with Retry, Import off with its reason until they are there", async () => {
    const failure = "Failed to fetch DDragon runesReforged: timed out";
    const o = await open({ path: "/champion/ahri", double: { failures: { dd_get_rune_trees: failure } } });
    await panel(o.page);
    const failed = o.page.locator("[data-rune-editor=failed]");
    await failed.getByText(failure).waitFor();
    expect(await failed.innerText()).toContain("Couldn't load rune trees");
    const button = o.page.getByRole("button", { name: "Import to client" });
    expect(await button.isDisabled()).toBe(true);
    await button.hover({ force: true });
    await o.page.getByRole("tooltip").getByText("Import needs the rune trees, which couldn't be loaded.").waitFor();

    await o.page.evaluate(() => window.__double!.succeed("dd_get_rune_trees"));
    await failed.getByRole("button", { name: "Retry rune trees" }).click();
    await o.page.waitForSelector("[data-rune-editor]:not([data-rune-editor=failed])");
    await o.page.waitForFunction(() => !(document.querySelector("[data-import-button]") as HTMLButtonElement).disabled);
    await o.close();
  });

  it("keeps an opponent role without lists in view with its role control", async () => {
    const build = realBuild(103, "Ahri");
    build.matchupsByRole!.jungle = { strongAgainst: [], weakAgainst: [] };
    const o = await open({ path: "/champion/ahri" });
    await o.page.evaluate((b) => window.__double!.setHandler("lolalytics_get_champion", () => b), build);
    await go(o.page, "/champion/yasuo");
    await panel(o.page);
    await o.page.getByRole("combobox", { name: "Opponent role" }).click();
    await o.page.getByRole("option", { name: "Jungle" }).click();
    await o.page.getByText("No matchup data for these filters.").waitFor();
    expect(await o.page.getByRole("combobox", { name: "Opponent role" }).count()).toBe(1);
    await o.close();
  });

  it("keeps Smite for a jungler opened from the search box: the picker's note, and Smite moves to the other slot", async () => {
    // The search box opens the page without a lane; the relay answers with the champion's jungle build.
    const jungler = realBuild(64, "Lee Sin", { lane: "jungle", summonerSpells: [{ spells: [{ id: 4, name: "Flash" }, { id: 11, name: "Smite" }] }] });
    const o = await open();
    await o.page.evaluate((b) => window.__double!.setHandler("lolalytics_get_champion", () => b), jungler);
    const field = o.page.locator("[data-title-bar] input[role=combobox]");
    await field.click();
    await field.fill("Lee Sin");
    await o.page.locator("#player-search-listbox [role=option]", { hasText: /^Lee Sin$/ }).click();
    await o.page.waitForFunction(() => window.__qmTest!.path() === "/champion/leesin");
    await panel(o.page);
    expect(await pressedLane(o.page)).toBe("jungle");
    await o.page.waitForSelector("[data-spell-pair='4,11']");

    await o.page.getByRole("button", { name: /Choose summoner spell 2/ }).click();
    await o.page.getByRole("dialog", { name: "Choose summoner spell 2" }).getByText("Smite stays selected for jungle.", { exact: false }).waitFor();
    await o.page.keyboard.press("Escape");
    await chooseSpell(o.page, 2, 14);
    await o.page.waitForSelector("[data-spell-pair='11,14']");
    await o.close();
  });

  it("moves through the spell picker with the arrow keys and swaps slots", async () => {
    const o = await open({ path: "/champion/ahri" });
    await panel(o.page);
    await o.page.getByRole("button", { name: /Choose summoner spell 1/ }).click();
    const dialog = o.page.getByRole("dialog", { name: "Choose summoner spell 1" });
    await dialog.waitFor();
    const focused = () => o.page.evaluate(() => document.activeElement?.getAttribute("data-spell-option"));
    expect(await focused()).toBe("4");
    const order = await dialog.locator("[data-spell-option]").evaluateAll((bs) => bs.map((b) => b.getAttribute("data-spell-option")));
    const at = order.indexOf("4");
    await o.page.keyboard.press("ArrowRight");
    expect(await focused()).toBe(order[(at + 1) % order.length]);
    await o.page.keyboard.press("ArrowDown");
    expect(await focused()).toBe(order[(at + 4) % order.length]);
    await o.page.keyboard.press("Home");
    expect(await focused()).toBe(order[0]);
    await o.page.keyboard.press("ArrowLeft");
    expect(await focused()).toBe(order[order.length - 1]);
    // Ignite is the other slot's spell: choosing it swaps the two. The
    // popover follows its trigger, and a click cannot scroll a popover into
    // view: the click waits until the trigger is in view and the option
    // lies still inside the viewport.
    await clickInPopover(o.page.getByRole("button", { name: /Choose summoner spell 1/ }), dialog.locator("[data-spell-option='14']"));
    await o.page.waitForSelector("[data-spell-pair='14,4']");
    await o.close();
  });
});

describe("the redirect", () => {
  it("brings the user to champion select and back by replacing the entry, unless they left", async () => {
    const o = await open();
    // Home hands over to the saved account's profile by replacement: that is the first entry.
    await o.page.waitForFunction(() => window.__qmTest!.path().startsWith("/summoner-profile/"));
    const first = await o.page.evaluate(() => window.__qmTest!.path());
    await go(o.page, "/tierlist");
    await snapshot(o.page, inSelect());
    await o.page.waitForFunction(() => window.__qmTest!.path() === "/champ-select");
    await snapshot(o.page, idleSnapshot);
    await o.page.waitForFunction(() => window.__qmTest!.path() === "/tierlist");
    // The entry of /champ-select was replaced: going back passes the earlier /tierlist, then the first entry.
    await o.page.evaluate(() => window.__qmTest!.navigate(-1 as never));
    await o.page.waitForFunction(() => window.__qmTest!.path() === "/tierlist");
    await o.page.evaluate(() => window.__qmTest!.navigate(-1 as never));
    await o.page.waitForFunction((p) => window.__qmTest!.path() === p, first);

    await snapshot(o.page, inSelect());
    await o.page.waitForFunction(() => window.__qmTest!.path() === "/champ-select");
    await go(o.page, "/settings");
    await snapshot(o.page, { ...inSelect(), phase: "InProgress" });
    await snapshot(o.page, idleSnapshot);
    // The page has drawn the match's end (the marker is set in the same
    // drawing whose effects would navigate), and the user had left: no way back.
    await o.page.waitForFunction((phase) => document.documentElement.dataset.champSelectPhase === phase, idleSnapshot.phase);
    expect(await path(o.page)).toBe("/settings");
    // Nor did the entry change under them: after a later navigation, Back is /settings.
    await go(o.page, "/tierlist");
    await o.page.evaluate(() => window.__qmTest!.navigate(-1 as never));
    await o.page.waitForFunction(() => window.__qmTest!.path() !== "/tierlist");
    expect(await path(o.page)).toBe("/settings");
    await o.close();
  });
});

describe("the champion-select page", () => {
  it("shows the build while hovering only under showHoverBuild, and always once locked in", async () => {
    const o = await open({ double: { snapshot: inSelect() } });
    await o.page.waitForSelector("[data-champion-preview='103']");
    await o.page.getByText("Lock in to see the full build.").waitFor();
    expect(await o.page.locator("[data-build-section]").count()).toBe(0);
    // The hovered champion is imported while its build is hidden.
    await waitForCalls(o.page, (c) => named("lcu_apply_rune_page")(c).length === 1);
    await snapshot(o.page, inSelect({ championId: 103, pickLockedIn: true, canHoverChampion: false }));
    await o.page.waitForSelector("[data-build-section] [data-build-panel]");
    expect(await o.page.getByText("Locked in").count()).toBeGreaterThan(0);
    await o.close();

    const shown = await open({ double: { snapshot: inSelect(), files: { "settings.json": { champSelect: { showHoverBuild: true } } } } });
    await shown.page.waitForSelector("[data-build-section] [data-build-panel]");
    expect(await shown.page.getByText("Hovering").count()).toBeGreaterThan(0);
    await shown.close();
  });

  // The animated scroll used to stop itself: its own disarming ran the
  // effect's clean-up, which stopped the animation it had just started. And
  // it aimed once, at the start, while the preview's list above was still
  // collapsing, so it ran past the build by the list's height.
  it.each(["no-preference", "reduce"] as const)("scrolls to the build once locked in (motion: %s)", async (reducedMotion) => {
    const o = await open({ reducedMotion, double: { snapshot: inSelect() } });
    await o.page.waitForSelector("[data-champion-preview='103']");
    await snapshot(o.page, locked());
    await o.page.waitForSelector("[data-build-section] [data-build-panel]");
    await o.page.waitForFunction(
      () => {
        const r = document.querySelector("[data-scroll-root]")!;
        const top = document.querySelector("[data-build-section]")!.getBoundingClientRect().top - r.getBoundingClientRect().top;
        return r.scrollTop > 0 && top >= 0 && top < r.clientHeight / 2;
      },
    );
    await o.close();
  });

  it("asks for the rune trees and the champion's abilities beside the build, and each once", async () => {
    const o = await open();
    // The build's answer waits until the test lets it go.
    await o.page.evaluate((build) => {
      const w = window as unknown as { __release: () => void };
      const held = new Promise<void>((r) => (w.__release = r));
      window.__double!.setHandler("lolalytics_get_champion", async (a) => {
        await held;
        return { ...build, champion: a.slug === "ahri" ? build.champion : { id: 0, name: a.slug }, tier: a.tier, region: a.region, lane: a.lane ?? "middle" };
      });
    }, builds.ahri);
    await snapshot(o.page, locked());
    await o.page.getByRole("status", { name: "Loading champion build" }).waitFor();
    const asked = await waitForCalls(o.page, (c) => named("dd_get_rune_trees")(c).length > 0 && named("dd_get_champion_abilities")(c).length > 0);
    expect(named("dd_get_champion_abilities")(asked).map((c) => c.args)).toEqual([{ championId: 103 }]);

    await o.page.evaluate(() => (window as unknown as { __release: () => void }).__release());
    await panel(o.page);
    await drawingAtRest(o.page);
    const all = await calls(o.page);
    // The draft asks for its allies' statistics under the same command.
    expect((await champCalls(o.page)).filter((a) => a.slug === "ahri")).toHaveLength(1);
    expect(named("dd_get_rune_trees")(all)).toHaveLength(1);
    expect(named("dd_get_champion_abilities")(all)).toHaveLength(1);
    await o.close();
  });

  it("drops the lane choice when the draft's scope changes", async () => {
    const o = await open({ double: { snapshot: inSelect({ championId: 103, pickLockedIn: true, canHoverChampion: false }) } });
    await o.page.waitForSelector("[data-build-section]");
    expect(await pressedLane(o.page)).toBe("middle");
    await o.page.click("[data-lane-toggle] [data-lane=jungle]");
    await waitForCalls(o.page, (c) => named("lolalytics_get_champion")(c).some((x) => x.args.lane === "jungle"));
    expect(await pressedLane(o.page)).toBe("jungle");
    await snapshot(o.page, inSelect({ championId: 103, pickLockedIn: true, canHoverChampion: false, localCellId: 3 }));
    await o.page.waitForFunction(() => document.querySelector("[data-lane-toggle] [aria-pressed=true]")?.getAttribute("data-lane") === "middle");
    await o.close();
  });

  it("in manual mode imports only what is not done: spells after 'Choose spells'", async () => {
    const o = await open({
      double: {
        snapshot: inSelect({ championId: 103, pickLockedIn: true, canHoverChampion: false, spell1Id: 6, spell2Id: 7 }),
        files: { "settings.json": { autoImport: { enabled: false, tier: "emerald_plus", region: "global" } } },
      },
    });
    const badge = o.page.locator("[data-import-badge]");
    await badge.getByText("Import").waitFor();
    await badge.click();
    await o.page.locator("[data-import-badge=warn]").getByText("Choose spells").waitFor();
    expect(named("lcu_apply_rune_page")(await calls(o.page))).toHaveLength(1);
    expect(named("lcu_set_my_spells")(await calls(o.page))).toHaveLength(0);
    // Choose a pair here: the click sends the spells only.
    await chooseSpell(o.page, 2, 4);
    const before = (await calls(o.page)).length;
    await badge.click();
    await waitForCalls(o.page, (c) => named("lcu_set_my_spells")(c).length === 1);
    await o.page.locator("[data-import-badge=ok]").waitFor();
    const writes = new Set(["lcu_apply_rune_page", "lcu_set_my_spells"]);
    const after = (await calls(o.page)).slice(before).map((c) => c.cmd).filter((c) => writes.has(c));
    expect(after).toEqual(["lcu_set_my_spells"]);
    await o.close();
  });

  it("reports 'Couldn't connect to server' as the client gone", async () => {
    const o = await open({
      analytics: true,
      double: { snapshot: locked(), failures: { lcu_apply_rune_page: "Couldn't connect to server" } },
    });
    await o.page.locator("[data-import-badge=error]").waitFor();
    const failed = await relay.waitForEvents((e) => e.some((x) => x.event === "auto_import.failed"));
    expect(failed.find((e) => e.event === "auto_import.failed")!.properties).toMatchObject({ target: "runes", reason: "lcu_disconnected", championId: 103 });
    await o.close();
  });

  it("imports 500 ms after lock-in; drops a write in flight when champion select ends: 'Not imported', and no event", async () => {
    // The build of the lane in champion select is in the cache already, from the champion page.
    const w = await open({ clock: true, analytics: true, path: "/champion/ahri/emerald_plus/middle/global", double: { latency: { lcu_apply_rune_page: 1500 } } });
    await panel(w.page);
    await w.page.waitForFunction(() => window.__qmTest!.analyticsDone());
    await recordAnswers(w.page);
    // From lock-in on, the page's clock moves only when told.
    await pauseClock(w.page);
    await snapshot(w.page, locked({ spell1Id: 6, spell2Id: 7 }));
    await w.page.waitForSelector("[data-build-section] [data-build-panel]");
    await w.page.clock.runFor(499);
    expect(named("lcu_apply_rune_page")(await calls(w.page))).toEqual([]);
    await w.page.clock.runFor(1);
    await waitForCalls(w.page, (c) => named("lcu_apply_rune_page")(c).length === 1);
    // The write is on its way (1500 ms) when the match starts.
    await snapshot(w.page, { ...locked({ spell1Id: 6, spell2Id: 7 }), phase: "GameStart" });
    await w.page.getByText("Not imported").waitFor();
    await w.page.clock.runFor(1500);
    await w.page.waitForFunction(() => (window as unknown as { __answered: string[] }).__answered.includes("lcu_apply_rune_page"));
    expect(await answered(w.page, "lcu_apply_rune_page")).toBe(1);
    expect(await w.page.getByText("Not imported").count()).toBe(1);
    // An event of the page's own after the answer: once the relay has it,
    // any event the answer had sent would have come with it or before.
    await w.page.evaluate(() => window.__qmTest!.trackEvent("e2e.after_answer" as never));
    await w.page.clock.resume();
    const sent = (await relay.waitForEvents((e) => e.some((x) => x.event === "e2e.after_answer"))).map((e) => e.event);
    expect(sent.filter((e) => e.startsWith("auto_import."))).toEqual([]);
    await w.close();
  });
});

describe("screens at real size", () => {
  it("draws the champion page and the champion-select page", async () => {
    const dir = resolve(import.meta.dirname, "../../build/screens");
    mkdirSync(dir, { recursive: true });
    const o = await open({ viewport: { width: 1080, height: 1900 }, path: "/champion/ahri" });
    await panel(o.page);
    await drawingAtRest(o.page);
    await o.page.screenshot({ path: `${dir}/champion-page.png` });
    await snapshot(o.page, inSelect({ championId: 103, pickLockedIn: true, canHoverChampion: false }));
    await o.page.waitForSelector("[data-build-section] [data-build-panel]");
    await drawingAtRest(o.page);
    await o.page.screenshot({ path: `${dir}/champ-select-page.png` });
    await o.close();
  });
});
