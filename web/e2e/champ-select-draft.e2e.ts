// The draft analysis inside the real champion-select page: the built page on
// the bridge's double with the full draft, in headless Chromium. Screenshots
// go to $QM_SHOTS when it is set.
import { describe, expect, it } from "vitest";
import { fullDraftSteps } from "../test/double/draftWorld";
import type { StartedPage } from "../src/app/start";
import { builtPage } from "./support";
import type { Locator, Page } from "playwright-core";
import { drawingAtRest, pauseClock } from "./waits";

const site = builtPage();

const snap = (name: string) => fullDraftSteps.find((s) => s.name === name)!.snapshot;

describe("champion select with the draft analysis", () => {
  it("bans above the preview, the section during the draft, items and the tab after lock-in, nothing of it after champion select", async () => {
    const { context, page } = await site.open({
      double: { world: "full-draft", connected: true, snapshot: snap("bans") },
      viewport: { width: 1080, height: 1600 },
      reducedMotion: "reduce",
    });
    const errors: string[] = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.locator('[data-screen="ChampSelectPage"]').waitFor();
    await page.getByRole("region", { name: "Banned champions" }).waitFor();
    await page.getByText("Middle · Best meta picks before the draft reveals").waitFor();
    // The strip comes before the preview.
    const order = await page.evaluate(() => {
      const bans = document.querySelector('[aria-label="Banned champions"]')!;
      const draft = document.querySelector("[data-draft-analysis]")!;
      return bans.compareDocumentPosition(draft) & Node.DOCUMENT_POSITION_FOLLOWING;
    });
    expect(order).toBeTruthy();

    const push = (name: string) => page.evaluate((s) => window.__double!.setSnapshot(s), snap(name));
    await push("pick 4");
    await page.locator('[data-suggestion="61"]').getByText("64 score").waitFor();
    for (const name of ["hover", "pick 5", "pick 6-7", "pick 8-9", "pick 10", "lane swap", "lock-in"]) await push(name);
    await page.getByRole("region", { name: "Items vs enemy team" }).waitFor();
    await page.locator("[data-item-option]").first().waitFor();
    await page.locator("[data-estimate]").filter({ hasText: /^Your team \d+% · Enemy \d+%$/ }).waitFor();
    // The build section follows the item panel, and its item card offers the view.
    await page.locator("[data-build-section]").waitFor();
    const tab = page.getByRole("tab", { name: "Vs enemy team" }).or(page.getByRole("button", { name: "Vs enemy team" }));
    await tab.first().click();
    await page.getByRole("region", { name: "Recommended items vs enemy team" }).waitFor();
    if (process.env.QM_SHOTS) await page.screenshot({ path: `${process.env.QM_SHOTS}/10-champ-select-locked.png`, fullPage: true });

    // The lane toggle of the build section rebuilds the section for the new position.
    await page.locator("[data-build-section] [data-lane='top']").click();
    // The suggestions come folded after lock-in: unfolded, they show the new position.
    const suggestions = page.getByRole("button", { name: "Pick suggestions", exact: true });
    await suggestions.click();
    await page.getByText("Top · Team synergy and enemy counters").waitFor();

    await page.evaluate((s) => window.__double!.setSnapshot({ ...s, phase: "InProgress" }), snap("lock-in"));
    await page.locator("[data-draft-analysis]").waitFor({ state: "detached" });
    expect(await page.getByRole("region", { name: "Banned champions" }).count()).toBe(1);
    await context.close();
    expect(errors).toEqual([]);
  }, 600_000);

  it.each(["reduce", "no-preference"] as const)(
    "with %s: the first enemy shown after lock-in brings the item panel above the build, which stays as it was, where the reader left it",
    async (reducedMotion) => {
      const locked = snap("lock-in");
      const blind = { ...locked, enemyPicks: [], unavailableChampionIds: locked.unavailableChampionIds.filter((id) => !locked.enemyPicks.some((e) => e.championId === id)) };
      const { context, page } = await site.open({
        double: { world: "full-draft", connected: true, snapshot: blind },
        viewport: { width: 1080, height: 720 },
        reducedMotion,
      });
      const errors: string[] = [];
      page.on("pageerror", (e) => errors.push(String(e)));
      const slot = page.locator("[data-build-section] [data-spell-slot=spell1Id]");
      await slot.waitFor();
      await drawingAtRest(page);
      // The reader at the build, as the scroll to it leaves them, with spell 1's picker open.
      await page.evaluate(() => {
        const area = document.querySelector<HTMLElement>("[data-scroll-root]")!;
        const build = document.querySelector<HTMLElement>("[data-build-section]")!;
        area.scrollTop += build.getBoundingClientRect().top - area.getBoundingClientRect().top - 64;
        (window as unknown as { __build: Element }).__build = build;
      });
      await slot.click();
      const picker = page.getByRole("dialog", { name: "Choose summoner spell 1" });
      await picker.waitFor();
      await drawingAtRest(page);
      const place = () => page.evaluate(() => {
        const area = document.querySelector<HTMLElement>("[data-scroll-root]")!;
        return Math.round(document.querySelector("[data-build-section]")!.getBoundingClientRect().top - area.getBoundingClientRect().top);
      });
      const before = await place();
      const shots = process.env.QM_SHOTS;
      if (shots) await page.screenshot({ path: `${shots}/20-build-before-reveal-${reducedMotion}.png` });

      await page.evaluate((s) => window.__double!.setSnapshot(s), { ...blind, enemyPicks: locked.enemyPicks.slice(0, 1) });
      await page.getByRole("region", { name: "Items vs enemy team" }).waitFor();
      await drawingAtRest(page);
      if (shots) await page.screenshot({ path: `${shots}/21-build-after-reveal-${reducedMotion}.png` });
      const kept = await page.evaluate(() => (window as unknown as { __build: Element }).__build === document.querySelector("[data-build-section]"));
      expect({ kept, picker: await picker.isVisible(), place: await place() }).toEqual({ kept: true, picker: true, place: before });
      // The item card's other tab shows the panel's view.
      await page.keyboard.press("Escape");
      await page.getByRole("tab", { name: "Vs enemy team" }).click();
      await page.locator("[data-build-section] [data-enemy-build-slot] > *").first().waitFor();
      await context.close();
      expect(errors).toEqual([]);
    },
    180_000,
  );

});

describe("tooltips in champion select", () => {
  /** What shows once the pointer has rested on `target` past the tooltips' delay. */
  async function restOn(page: Page, target: Locator) {
    await target.scrollIntoViewIfNeeded();
    await page.mouse.move(0, 0);
    await pauseClock(page);
    await target.hover();
    await page.clock.runFor(1000);
    await page.locator("[data-radix-popper-content-wrapper]").first().waitFor();
    // Whatever the timers started has been drawn: the page's work queued before this message is done.
    await page.evaluate(() => new Promise<void>((r) => {
      const c = new MessageChannel();
      c.port1.onmessage = () => r();
      c.port2.postMessage(0);
    }));
    const box = (await target.boundingBox())!;
    return page.evaluate(([x, y]) => {
      const tips = [...document.querySelectorAll<HTMLElement>("[data-radix-popper-content-wrapper] > *")];
      // The native hover texts that the element under the pointer would show.
      const titles: string[] = [];
      for (let e = document.elementFromPoint(x, y); e; e = e.parentElement) if (e.getAttribute("title")) titles.push(e.getAttribute("title")!);
      return {
        tooltips: tips.map((t) => t.innerText),
        titles,
        // Opaque, and what the pointer finds at its middle.
        opaque: tips.every((t) => /^rgb\(|^oklch\([^/]*\)$|^color\(srgb [^/]*\)$/.test(getComputedStyle(t).backgroundColor)),
        onTop: tips.every((t) => {
          const r = t.getBoundingClientRect();
          return t.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
        }),
      };
    }, [box.x + box.width / 2, box.y + box.height / 2] as const);
  }

  const tile = (page: Page) => page.locator('[data-suggestion="61"]');
  const single = async (page: Page) => {
    await page.getByRole("button", { name: "Item builds against Syndra middle" }).click();
    return page.locator("[data-item-option]").first();
  };
  const cases: [string, string, (page: Page) => Promise<Locator>, RegExp][] = [
    ["a suggestion's champion icon: the tile's tooltip alone", "pick 4", async (page) => tile(page).locator("span.relative > span").first(), /^Meta: 51\.0% normalized WR\./],
    ["the pool badge inside a suggestion: the badge's alone", "pick 4", async (page) => tile(page).getByRole("img", { name: "In your champion pool" }), /^5 recent games in middle/],
    ["the item icon inside a single-enemy option: the item card alone", "lock-in", async (page) => (await single(page)).locator(":scope > *").first(), /^(?![\s\S]*observed win rate)/],
    ["a single-enemy option's win rate: the option's alone", "lock-in", async (page) => (await single(page)).getByText(/% WR$/), /: [\d.]+% observed win rate in \d+ games\./],
  ];
  it.each(cases)("%s, opaque and above the content", async (name, step, target, text) => {
    const { context, page } = await site.open({ double: { world: "full-draft", connected: true, snapshot: snap(step) }, clock: true, reducedMotion: "reduce" });
    await tile(page).getByText("64 score").or(page.locator("[data-item-option]").first()).first().waitFor();
    const seen = await restOn(page, await target(page));
    const shots = process.env.QM_SHOTS;
    if (shots) await page.screenshot({ path: `${shots}/3${cases.findIndex((c) => c[0] === name)}-tooltip.png` });
    expect(seen.tooltips).toHaveLength(1);
    expect(seen.tooltips[0]).toMatch(text);
    expect({ titles: seen.titles, opaque: seen.opaque, onTop: seen.onTop }).toEqual({ titles: [], opaque: true, onTop: true });
    await context.close();
  }, 600_000);
});

// Every commit React makes, through the hook its developer tools use (which
// the production build calls too).
const commitCounter = `(() => {
  window.__commits = 0;
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject() { return 1; },
    checkDCE() {},
    onScheduleFiberRoot() {},
    onCommitFiberRoot() { window.__commits++; },
    onCommitFiberUnmount() {},
    onPostCommitFiberRoot() {},
  };
})();`;

describe("replies that change nothing shown", () => {
  it("an equal snapshot and catalogues fetched again with equal data draw nothing", async () => {
    const { context, page } = await site.open({
      double: { world: "full-draft", connected: true, snapshot: snap("lock-in") },
      viewport: { width: 1080, height: 1600 },
      reducedMotion: "reduce",
      before: commitCounter,
    });
    const errors: string[] = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.locator("[data-item-option]").first().waitFor();
    await page.locator("[data-estimate]").filter({ hasText: /^Your team \d+% · Enemy \d+%$/ }).waitFor();
    // The start-up splash has gone.
    await page.locator("[data-splash]").waitFor({ state: "detached" });
    await drawingAtRest(page);
    const commits = () => page.evaluate(() => (window as unknown as { __commits: number }).__commits);
    const framesDrawn = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const idle = () => page.waitForFunction(() => (window.__qmTest as unknown as { page: StartedPage }).page.queryClient.isFetching() === 0);
    await idle();
    await framesDrawn();
    const before = await commits();
    expect(before).toBeGreaterThan(0);
    await page.evaluate(() => window.__double!.setSnapshot(structuredClone(window.__qmTest!.snapshot())));
    await framesDrawn();
    expect(await commits()).toBe(before);
    // What nothing on the screen shows a fetch of.
    await page.evaluate(() =>
      (window.__qmTest as unknown as { page: StartedPage }).page.queryClient.refetchQueries({ predicate: (q) => ["champion-list", "runes", "summonerSpells", "items", "rune-trees"].includes(String(q.queryKey[0])) }),
    );
    await idle();
    await framesDrawn();
    expect(await commits()).toBe(before);
    await context.close();
    expect(errors).toEqual([]);
  });
});

// Each section's top, every frame from the page's start, in the scroll
// area's content; and a screenshot asked for at the first frame with data.
const sectionTops = `(() => {
  const frames = [];
  window.__sectionFrames = frames;
  const SECTIONS = {
    bans: "[data-bans-strip]",
    preview: "[data-champion-preview]",
    suggestions: "section[aria-label='Pick suggestions']",
    matchup: "section[aria-label='Team matchup']",
    items: "section[aria-label='Items vs enemy team']",
    build: "[data-build-section]",
  };
  const tick = () => {
    const screen = document.querySelector("[data-screen=ChampSelectPage]");
    if (screen) {
      const base = screen.getBoundingClientRect().top;
      const tops = {};
      for (const [k, s] of Object.entries(SECTIONS)) {
        const el = document.querySelector(s);
        tops[k] = el ? Math.round(el.getBoundingClientRect().top - base) : null;
      }
      frames.push(tops);
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
})();`;

describe("champion select arriving", () => {
  it("every section stands where it ends from the first frame with data on", async () => {
    // Champion select comes after the start, locked in; the statistics
    // replies are held until the first frame with the snapshot's data has
    // been seen, then all come.
    const { context, page } = await site.open({
      double: { world: "full-draft", connected: true },
      viewport: { width: 1080, height: 2400 },
      reducedMotion: "reduce",
      before: sectionTops,
    });
    const errors: string[] = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    const shots = process.env.QM_SHOTS;
    await page.locator("[data-splash]").waitFor({ state: "detached" });
    await page.evaluate((cmds) => {
      const t = window.__double!.transport as { invoke(cmd: string, args: unknown): Promise<unknown> };
      const invoke = t.invoke.bind(t);
      const held: (() => void)[] = [];
      let holding = true;
      (window as unknown as { __release(): void }).__release = () => {
        holding = false;
        held.splice(0).forEach((go) => go());
      };
      t.invoke = (cmd, args) => (holding && cmds.includes(cmd) ? new Promise((r) => held.push(() => r(invoke(cmd, args)))) : invoke(cmd, args));
    }, ["lolalytics_get_tierlist", "lolalytics_get_champion", "lolalytics_get_champion_synergy", "lolalytics_get_opponent_build", "api_get_matches_by_puuid"]);
    await page.evaluate((s) => window.__double!.setSnapshot(s), snap("lock-in"));
    await page.locator("[data-screen=ChampSelectPage]").waitFor();
    await page.getByRole("status", { name: "Loading champion build" }).waitFor();
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    if (shots) await page.screenshot({ path: `${shots}/40-champ-select-first.png` });
    await page.evaluate(() => (window as unknown as { __release(): void }).__release());
    await page.locator("[data-item-option]").first().waitFor();
    await page.locator("[data-estimate]").filter({ hasText: /^Your team \d+% · Enemy \d+%$/ }).waitFor();
    await drawingAtRest(page);
    if (shots) await page.screenshot({ path: `${shots}/41-champ-select-final.png` });
    const frames = await page.evaluate(() => (window as unknown as { __sectionFrames: Record<string, number | null>[] }).__sectionFrames);
    const last = frames[frames.length - 1]!;
    // Each section's tops from the first frame it is drawn in, but its final one.
    const moved = Object.fromEntries(
      Object.keys(last).map((k) => [k, [...new Set(frames.map((f) => f[k]).filter((t) => t !== null && t !== undefined))].filter((t) => t !== last[k])]),
    );
    expect(moved).toEqual(Object.fromEntries(Object.keys(last).map((k) => [k, []])));
    await context.close();
    expect(errors).toEqual([]);
  });
});
