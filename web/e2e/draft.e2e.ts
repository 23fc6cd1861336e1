// The draft analysis in Chromium: the test page of test/pages/draft
// served by Vite, over the bridge's double with the full draft, the draft
// unfolding step by step. Screenshots go to $QM_SHOTS when it is set.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { fullDraftSteps } from "../test/double/draftWorld";
import type { DoubleOptions } from "../test/double/double";
import type { DraftPageState } from "../test/pages/draft/page";
import { FAKE_EPOCH, launchChromium, serveSources, WAIT_LIMIT, type CallRecord } from "./support";
import { answered, pauseClock, recordAnswers } from "./waits";

let sources: Awaited<ReturnType<typeof serveSources>>;
let browser: Browser;

beforeAll(async () => {
  sources = await serveSources();
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await sources?.close();
});

const STATS = ["lolalytics_get_tierlist", "lolalytics_get_champion", "lolalytics_get_champion_synergy", "lolalytics_get_opponent_build"];
const LIMITED = ["lolalytics_get_champion_synergy", "lolalytics_get_opponent_build"];
const snap = (name: string) => fullDraftSteps.find((s) => s.name === name)!.snapshot;

async function open(options: DoubleOptions = {}, state: Partial<DraftPageState> = {}, { clock = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 1400 }, reducedMotion: "reduce" });
  // Every wait for the page's state has the one generous limit.
  context.setDefaultTimeout(WAIT_LIMIT);
  // The page's timers on a fake clock, for a case about a rule of time.
  if (clock) await context.clock.install({ time: FAKE_EPOCH });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${sources.origin}/test/pages/draft/page.html#${encodeURIComponent(JSON.stringify(options))}`);
  await page.waitForFunction(() => window.__draft !== undefined && window.__double?.listening("champ-select:update"));
  if (Object.keys(state).length > 0) await page.evaluate((s) => window.__draft.set(s), state);
  return {
    page,
    push: (s: object) => page.evaluate((v) => window.__double!.setSnapshot(v), s),
    calls: () => page.evaluate(() => window.__double!.calls) as Promise<CallRecord[]>,
    async close() {
      await context.close();
      expect(errors).toEqual([]);
    },
  };
}

const poll = <T,>(f: () => T | Promise<T>) => expect.poll(f, { timeout: WAIT_LIMIT });
const stats = (c: CallRecord[]) => c.filter((x) => STATS.includes(x.cmd));
/** Every statistics call made so far has been answered. */
async function statsAnswered(page: Page) {
  await page.waitForFunction((names) => {
    const w = window as unknown as { __answered: string[] };
    const asked = window.__double!.calls.filter((c) => names.includes(c.cmd)).length;
    return w.__answered.filter((c) => names.includes(c)).length === asked;
  }, STATS);
}
const text = (page: Page, selector: string) => page.locator(selector).first().innerText();
async function shot(page: Page, name: string) {
  const dir = process.env.QM_SHOTS;
  if (dir) await page.screenshot({ path: `${dir}/${name}.png`, fullPage: true });
}
/** Calls of the limited commands: never more than two unanswered at once (the double answers after its latency). */
async function peakLimited(page: Page) {
  return page.evaluate(() => (window as unknown as { __peak: number }).__peak ?? 0);
}

describe("the draft unfolding", () => {
  it("bans, subtitles, the 64 tile, the pool badge, hover and refusal, the estimate lines, collapse on lock-in", async () => {
    const p = await open({ latency: { lolalytics_get_champion_synergy: 40, lolalytics_get_opponent_build: 40 } });
    const { page } = p;
    // Count the limited commands in flight through the double's own hook.
    await page.evaluate((limited) => {
      const d = window.__double!;
      const w = window as unknown as { __inFlight: number; __peak: number };
      w.__inFlight = 0;
      w.__peak = 0;
      const original = d.transport.invoke.bind(d.transport);
      d.transport.invoke = (cmd, args) => {
        if (!limited.includes(cmd)) return original(cmd, args);
        w.__inFlight += 1;
        w.__peak = Math.max(w.__peak, w.__inFlight);
        return original(cmd, args).finally(() => (w.__inFlight -= 1));
      };
    }, LIMITED);

    await p.push(snap("start"));
    await page.getByText("Middle · Best meta picks before the draft reveals").waitFor();
    expect(await page.locator("[data-bans-strip]").count()).toBe(0);
    expect(await page.getByText("Meta only").count()).toBeGreaterThan(0);
    await shot(page, "01-start");

    await p.push(snap("bans"));
    await page.locator("[data-bans-strip]").waitFor();
    expect(await page.getByRole("list", { name: "Your team bans" }).getByRole("listitem").count()).toBe(4);
    expect(await page.getByLabel("Garen banned · Your team").count()).toBe(1);

    await p.push(snap("pick 1"));
    await page.getByText("Middle · Fit for your team").waitFor();
    await p.push(snap("pick 2-3"));
    await page.getByText("Middle · Team synergy and enemy counters").waitFor();
    await p.push(snap("pick 4"));
    const ori = page.locator('[data-suggestion="61"]');
    await ori.getByText("64 score").waitFor();
    expect(await ori.getAttribute("aria-label")).toBe("Hover Orianna: draft score 64 out of 100; in your champion pool, 5 recent middle games");
    expect(await ori.innerText()).toContain("Team +1.5");
    expect(await ori.innerText()).toContain("Enemy +1.5");
    expect(await ori.innerText()).toContain("You: 5 games");
    expect(await ori.getByRole("img", { name: "In your champion pool" }).count()).toBe(1);
    expect(await page.locator('[data-suggestion="61"]').locator("xpath=ancestor::*[@data-tooltip][1]").getAttribute("data-tooltip")).toBe(
      "Meta: 51.0% normalized WR. Teammate synergy: +1.5 (1/2 teammates). Enemy matchups: +1.5 (1/2 enemies). Deltas are sample-adjusted percentage points above expectation; the score is a ranking, not a win probability.",
    );
    expect(await text(page, "[data-estimate]")).toBe("Complete both drafts to estimate.");
    expect(await page.getByText("2/5 picks").count()).toBe(2);
    expect(await page.getByLabel("Unrevealed pick").count()).toBe(6);
    // A pick's tooltip names its lane as the panels write it, not by its id.
    const pickTips = (team: string) =>
      page.locator(`section[aria-label="${team}"] [data-tooltip]:not([data-score] *, :has([data-score]))`).evaluateAll((ts) => ts.map((t) => t.getAttribute("data-tooltip")));
    expect(await pickTips("Your team")).toEqual(["Aatrox · Top", "Lee Sin · Jungle"]);
    for (const tip of await pickTips("Enemy team")) expect(tip).toMatch(/^.+ · (Top|Jungle|Middle|Bottom|Support|Unknown role)$/);
    await shot(page, "02-pick4");

    // A hover, then a refusal.
    await ori.click();
    await poll(async () => (await p.calls()).filter((c) => c.cmd === "lcu_hover_champion").map((c) => c.args)).toEqual([{ championId: 61 }]);
    await page.evaluate(() => window.__double!.fail("lcu_hover_champion", "That champion has been picked or banned.", 1));
    await ori.click();
    await page.getByRole("alert").getByText("Couldn’t select champion: That champion has been picked or banned.").waitFor();

    await p.push(snap("hover"));
    await page.getByText("Includes your hover").waitFor();
    expect(await page.locator('[data-suggestion="103"]').getAttribute("aria-pressed")).toBe("true");

    for (const name of ["pick 5", "pick 6-7", "pick 8-9", "pick 10"]) await p.push(snap(name));
    await page.locator("[data-estimate]").filter({ hasText: /^Your team \d+% · Enemy \d+%$/ }).waitFor();
    expect(await page.getByText("5/5 picks").count()).toBe(2);
    // canHoverChampion is false from pick 5 on: every tile is disabled.
    expect(await page.locator("[data-suggestion]:not([disabled])").count()).toBe(0);
    await shot(page, "03-complete");

    await p.push(snap("lane swap"));
    await p.push(snap("lock-in"));
    await page.locator('[data-collapsible="closed"]').waitFor();
    await page.getByRole("region", { name: "Items vs enemy team" }).waitFor();
    await page.locator("[data-item-option]").first().waitFor();
    await page.getByRole("button", { name: "Pick suggestions" }).click();
    await page.getByText("Your champion is locked in.").waitFor();
    await shot(page, "04-locked");

    // The tab shows the recommended items.
    await page.getByRole("tab", { name: "Vs enemy team" }).click();
    await page.getByRole("region", { name: "Recommended items vs enemy team" }).getByText("Core Build").waitFor();

    // One enemy's samples.
    await page.getByRole("button", { name: "Item builds against Syndra middle" }).click();
    await page.getByText("These samples face one enemy, not their exact five-champion team.", { exact: false }).waitFor();
    expect(await page.getByText(/% WR$/).count()).toBeGreaterThan(0);
    await shot(page, "05-single");

    expect(await peakLimited(page)).toBeLessThanOrEqual(2);
    expect(await peakLimited(page)).toBe(2);
    await p.close();
  }, 600_000);

  it("a region other than Global: the notice in the panel and the view, no opponent-build call before acceptance", async () => {
    const p = await open({}, { region: "euw" });
    await p.push(snap("lock-in"));
    await p.page.getByRole("region", { name: "Items vs enemy team" }).waitFor();
    await p.page.getByRole("tab", { name: "Vs enemy team" }).click();
    expect(await p.page.getByText("Lolalytics supplies these item comparisons for Global only.").count()).toBe(2);
    expect((await p.calls()).filter((c) => c.cmd === "lolalytics_get_opponent_build")).toEqual([]);
    await shot(p.page, "06-global-notice");
    // The page notes how many calls it had made when the acceptance is clicked.
    await p.page.evaluate(() =>
      document.addEventListener(
        "click",
        (e) => {
          if ((e.target as Element).closest("button")?.textContent?.includes("View Global item data"))
            (window as unknown as { __atAccept: number }).__atAccept ??= window.__double!.calls.length;
        },
        { capture: true },
      ),
    );
    await p.page.getByRole("button", { name: "View Global item data" }).first().click();
    await p.page.locator("[data-item-option]").first().waitFor();
    // The first opponent-build call came after the acceptance.
    const atAccept = await p.page.evaluate(() => (window as unknown as { __atAccept: number }).__atAccept);
    const first = (await p.calls()).findIndex((c) => c.cmd === "lolalytics_get_opponent_build");
    expect(first).toBeGreaterThanOrEqual(atAccept);
    const regions = (await p.calls()).filter((c) => c.cmd === "lolalytics_get_opponent_build").map((c) => (c.args.request as { region: string }).region);
    expect(new Set(regions)).toEqual(new Set(["global"]));
    // Statistics under the filter region; the items under "global".
    expect((await p.calls()).filter((c) => c.cmd === "lolalytics_get_champion").every((c) => c.args.region === "euw")).toBe(true);
    await p.page.evaluate(() => window.__draft.set({ region: "kr" }));
    await p.page.getByText("Lolalytics supplies these item comparisons for Global only.").first().waitFor();
    await p.close();
  });

  it("failed tier lists give pool-only suggestions; a failed champion reply is counted", async () => {
    const p = await open({ failures: { lolalytics_get_tierlist: "Quillmere API /tierlist → 503: busy" } });
    const s = snap("pick 4");
    await p.push({ ...s, enemyPicks: [{ ...s.enemyPicks[0], assignedPosition: "middle" }, s.enemyPicks[1]] });
    await p.page.locator("[data-suggestion]").first().waitFor();
    const tiles = await p.page.locator("[data-suggestion]").allInnerTexts();
    expect(tiles.every((t) => t.includes("You:"))).toBe(true);
    await p.close();

    const q = await open();
    await q.page.evaluate(() => {
      const d = window.__double!;
      const real = d.transport.invoke.bind(d.transport);
      d.transport.invoke = (cmd, args) =>
        cmd === "lolalytics_get_champion" && args.slug === "thresh" ? Promise.reject("Quillmere API /champion/thresh → 500: oops") : real(cmd, args);
    });
    await q.push(snap("pick 10"));
    await q.page.getByText("Damage data for 4/5 shown picks.").waitFor();
    await q.page.getByText("Meta data for 4/5 shown picks.").waitFor();
    expect(await text(q.page, "[data-estimate]")).toBe("Not enough matchup data yet.");
    await q.close();
  });

  it("no section for ARAM, another mode, or after champion select", async () => {
    const p = await open();
    for (const s of [
      { ...snap("pick 4"), queueId: 450, gameMode: "ARAM" },
      { ...snap("pick 4"), gameMode: "CHERRY" },
      { ...snap("lock-in"), phase: "InProgress" },
    ]) {
      await p.push(s);
      await p.page.locator("[data-no-draft]").waitFor();
      expect(await p.page.locator("[data-draft-analysis]").count()).toBe(0);
    }
    await p.close();
  });

  it("from the call log: no statistics call for a snapshot change that leaves picks and filters alone, no old reply after a lane change", async () => {
    const p = await open({ latency: 20 });
    await recordAnswers(p.page);
    await p.push(snap("pick 4"));
    await p.page.locator('[data-suggestion="61"]').getByText("64 score").waitFor();
    await p.page.waitForFunction(() => document.querySelector('[aria-label="Updating draft recommendations"]') === null);
    const before = await p.calls();
    await p.push({ ...snap("pick 4"), spell1Id: 12, spell2Id: 4 });

    // The lane toggle is absent while a role is known; the page's lane change rebuilds the section.
    const atLane = await p.page.evaluate(() => {
      const n = window.__double!.calls.length;
      window.__draft.set({ position: "top" });
      return n;
    });
    await p.page.getByText("Top · Team synergy and enemy counters").waitFor();
    // Every statistics call has been answered and the section has drawn them.
    await statsAnswered(p.page);
    await p.page.waitForFunction(() => document.querySelector('[aria-label="Updating draft recommendations"]') === null);
    const after = await p.calls();
    // Nothing was asked for the spells' change, and the lane change asked nothing already answered.
    expect(stats(after.slice(before.length, atLane))).toEqual([]);
    const asked = new Set(stats(before).map((c) => c.cmd + JSON.stringify(c.args)));
    expect(stats(after.slice(atLane)).filter((c) => asked.has(c.cmd + JSON.stringify(c.args)))).toEqual([]);
    // Orianna's middle-lane tile is not kept in the top-lane list.
    expect(await p.page.locator('[data-suggestion="61"]').getByText("64 score").count()).toBe(0);
    await p.close();
  });

  it("without a role, the subtitle points at a lane toggle bound to the position in use", async () => {
    const p = await open();
    await p.push({ ...snap("pick 4"), assignedPosition: "" });
    await p.page.getByText("Select your role above to see suggested picks.").waitFor();
    await p.page.locator("[data-lane-toggle] [data-lane='middle']").click();
    await p.page.getByText("Middle · Team synergy and enemy counters").waitFor();
    await p.close();
  });

  it("the retry holds its pending state 300 ms when the refetch fails at once, and then shows no placeholder", async () => {
    const p = await open({ failures: { lolalytics_get_opponent_build: "Quillmere API /champion/ahri/vs/syndra/build → 500: oops" } }, {}, { clock: true });
    await recordAnswers(p.page);
    await p.push(snap("lock-in"));
    const retry = p.page.getByRole("button", { name: "Retry item builds" });
    await retry.waitFor();
    const busy = p.page.locator('[aria-label="Retry item builds"][aria-busy="true"]');
    const failed = await answered(p.page, "lolalytics_get_opponent_build");
    // From the click on, the page's clock moves only when told.
    await pauseClock(p.page);
    await retry.click();
    await busy.waitFor();
    await p.page.clock.runFor(299);
    // The refetch has failed already; the button stays busy to the 300th ms.
    expect(await answered(p.page, "lolalytics_get_opponent_build")).toBeGreaterThan(failed);
    expect(await busy.count()).toBe(1);
    await p.page.clock.runFor(1);
    await busy.waitFor({ state: "detached" });
    // Failed again: the failure is told, not taken for an empty answer.
    expect(await p.page.getByText("Couldn’t load item data: Quillmere API /champion/ahri/vs/syndra/build → 500: oops").count()).toBe(1);
    expect(await p.page.getByText("No item data for these enemy picks and filters yet.").count()).toBe(0);
    expect(await p.page.getByRole("status", { name: "Loading item suggestions" }).count()).toBe(0);
    await p.close();
  });

  it.each([
    [
      "a relay failure",
      { failures: { lolalytics_get_opponent_build: "Quillmere API /champion/ahri/vs/syndra/build → 500: Internal Server Error" } },
      "Couldn’t load item data: Quillmere API /champion/ahri/vs/syndra/build → 500: Internal Server Error",
      "Couldn’t load recommended items: Quillmere API /champion/ahri/vs/syndra/build → 500: Internal Server Error",
    ],
    // A reply for another pairing or patch is no data, not a failure.
    ["an empty answer", { values: { lolalytics_get_opponent_build: {} } }, "No item data for these enemy picks and filters yet.", "No recommended items for these enemy picks yet."],
  ])("item data after %s: the panel and the recommended items say which, each with its retry", async (name, options, panelText, viewText) => {
    const p = await open(options as DoubleOptions);
    await p.push(snap("lock-in"));
    const message = p.page.getByRole("region", { name: "Items vs enemy team" }).locator("[data-items-message]");
    await message.waitFor();
    expect(await message.innerText()).toBe(panelText);
    expect(await p.page.getByRole("button", { name: "Retry item builds" }).count()).toBe(1);
    await p.page.getByRole("tab", { name: "Vs enemy team" }).click();
    await p.page.getByText(viewText, { exact: true }).waitFor();
    expect(await p.page.getByRole("button", { name: "Retry recommended items" }).count()).toBe(1);
    await shot(p.page, `08-items-${name.replaceAll(" ", "-")}`);
    await p.close();
  });

  // The page and each card take 16 px padding a side: a card's content is 64 px narrower than the page.
  it.each([530, 560, 640, 760])("page width %i: tiles, team summaries and item columns follow the 560, 480 and 680 px steps", async (width) => {
    const content = width - 64;
    const p = await open({}, { width });
    await p.push(snap("lock-in"));
    await p.page.getByRole("button", { name: "Pick suggestions" }).click();
    await p.page.locator("[data-suggestion]").nth(7).waitFor();
    await p.page.locator("[data-item-option]").first().waitFor();
    const row = (tops: number[]) => tops.filter((t) => t === tops[0]).length;
    const tops = await p.page.locator("[data-suggestion]").evaluateAll((els) => els.map((e) => Math.round(e.getBoundingClientRect().top)));
    expect(row(tops)).toBe(content >= 560 ? 8 : 4);
    const summaries = await p.page.getByRole("region", { name: /^(Your|Enemy) team$/ }).evaluateAll((els) => els.map((e) => Math.round(e.getBoundingClientRect().top)));
    expect(summaries[0] === summaries[1]).toBe(content >= 480);
    const cols = await p.page.locator("section[aria-label='Items vs enemy team'] h5").evaluateAll((els) => els.map((e) => Math.round(e.getBoundingClientRect().top)));
    expect(row(cols)).toBe(content >= 680 ? 6 : 3);
    await shot(p.page, `07-width-${width}`);
    await p.close();
  });

  it("keyboard: tab to a tile and press Enter hovers it", async () => {
    const p = await open();
    await p.push(snap("pick 4"));
    const ori = p.page.locator('[data-suggestion="61"]');
    await ori.getByText("64 score").waitFor();
    await ori.focus();
    await p.page.keyboard.press("Enter");
    await poll(async () => (await p.calls()).filter((c) => c.cmd === "lcu_hover_champion").length).toBe(1);
    await p.page.keyboard.press("Tab");
    await p.page.keyboard.press("Space");
    await poll(async () => (await p.calls()).filter((c) => c.cmd === "lcu_hover_champion").length).toBe(2);
    await p.close();
  });
});
