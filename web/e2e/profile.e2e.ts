// The home and profile screens in Chromium on the bridge's double, whose
// player has 25 games built from the real match records (20 ranked solo,
// none ranked flex): the home page's redirect and introduction, what the
// profile draws while loading and on failure, the endless list and its
// failed pages, Riot IDs through links and routes, and the queue filter's
// life.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { DoubleOptions } from "../test/double/double";
import { foundSummoner } from "../test/double/fixtures";
import { awkwardRiotId } from "../test/double/profileFixtures";
import { builtPage, calls, pollUntil, waitForCalls, type CallRecord } from "./support";
import { seenInView } from "./waits";

const site = builtPage();

const PROFILE = "/summoner-profile/kr/Hide%20on%20bush/KR1";

/**
 * Page script that holds the double's answers to `cmds` (the calls are made
 * and logged at once) until the test says `release(page, cmd)`; from then
 * on that command answers at once.
 */
const holding = (cmds: string[]) => `(() => {
  const d = window.__double;
  const invoke = d.transport.invoke.bind(d.transport);
  const waiting = new Map(${JSON.stringify(cmds)}.map((c) => [c, []]));
  window.__release = (cmd) => {
    for (const go of waiting.get(cmd) ?? []) go();
    waiting.delete(cmd);
  };
  d.transport.invoke = (cmd, args) => {
    const answer = invoke(cmd, args);
    const queue = waiting.get(cmd);
    if (!queue) return answer;
    answer.catch(() => {});
    return new Promise((go) => queue.push(go)).then(() => answer);
  };
})();`;
const release = (page: Page, cmd: string) => page.evaluate((c) => (window as unknown as { __release(c: string): void }).__release(c), cmd);

async function open(double: DoubleOptions = {}, path?: string, hold: string[] = [], onPage?: (page: Page) => void) {
  // Still: no click waits for a card to finish coming in.
  const { context, page } = await site.open({ double, reducedMotion: "reduce", before: hold.length > 0 ? holding(hold) : undefined, onPage });
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.waitForFunction(() => window.__qmTest?.canNavigate());
  if (path) await go(page, path);
  return {
    page,
    async close() {
      await context.close();
      expect(errors).toEqual([]);
    },
  };
}

const go = (page: Page, path: string) => page.evaluate((p) => window.__qmTest!.navigate(p), path);
const path = (page: Page) => page.evaluate(() => window.__qmTest!.path() as unknown as string);
const matchCalls = (c: CallRecord[]) => c.filter((x) => x.cmd === "api_get_matches_by_puuid");
const starts = (c: CallRecord[], queue?: number) =>
  matchCalls(c)
    .filter((x) => x.args.queue === queue)
    .map((x) => x.args.start);
const cards = (page: Page) => page.locator("[data-match-id]").count();
const scrollToEnd = (page: Page) =>
  page.evaluate(() => {
    const root = document.querySelector("[data-scroll-root]")!;
    root.scrollTop = root.scrollHeight;
  });
const scrollToTop = (page: Page) => page.evaluate(() => void (document.querySelector("[data-scroll-root]")!.scrollTop = 0));
/**
 * Scrolls to the end of the list, again as further pages come, until `count`
 * elements match `selector`. A stuck wait says what the list and the double
 * had got to.
 */
const scrollUntil = (page: Page, selector: string, count = 1) =>
  pollUntil(
    () =>
      page.evaluate((s) => {
        const root = document.querySelector("[data-scroll-root]")!;
        root.scrollTop = root.scrollHeight;
        const marker = document.querySelector("[data-end-marker]")?.getBoundingClientRect();
        const view = root.getBoundingClientRect();
        return {
          found: document.querySelectorAll(s).length,
          cards: document.querySelectorAll("[data-match-id]").length,
          skeletons: document.querySelectorAll("[data-match-skeleton]").length,
          list: document.querySelector("[data-match-list]")?.getAttribute("data-match-list") ?? "none",
          marker: marker ? `${Math.round(marker.top)}..${Math.round(marker.bottom)} in ${Math.round(view.top)}..${Math.round(view.bottom)}` : "none",
          asked: JSON.stringify(
            window.__double!.calls.filter((x) => x.cmd === "api_get_matches_by_puuid").map((x) => [x.args.queue ?? "all", x.args.start]),
          ),
        };
      }, selector),
    (seen) => seen.found >= count,
    (seen) => `${seen.found} of ${count} ${selector}: ${seen.cards} cards, ${seen.skeletons} skeletons, list ${seen.list}, end marker ${seen.marker}, asked ${seen.asked}`,
    { every: 50 },
  );
const back = (page: Page) => page.locator('[data-history-nav] button[aria-label="Back"]');
const filter = (page: Page, queue: number) => page.locator(`[data-queue-filter="${queue}"]`);
const pressedFilter = (page: Page) => page.getAttribute('[data-queue-filter][aria-pressed="true"]', "data-queue-filter");

describe("home", { timeout: 180_000 }, () => {
  it("goes to the saved account's profile by replacement, leaving Back off", async () => {
    const account = { ...foundSummoner, region: "EUW1", lastSeenAt: 1_750_000_000_000 };
    const f = await open({ files: { "accounts.json": { accounts: [account], currentPuuid: account.puuid } } });
    await f.page.waitForSelector("[data-screen=SummonerProfilePage]");
    expect(await path(f.page)).toBe("/summoner-profile/euw1/Hide%20on%20bush/KR1");
    const c = await waitForCalls(f.page, (c) => c.some((x) => x.cmd === "api_get_summoner_by_riot_id"));
    expect(c.find((x) => x.cmd === "api_get_summoner_by_riot_id")!.args).toEqual({ region: "euw1", gameName: "Hide on bush", tagLine: "KR1" });
    expect(await back(f.page).isDisabled()).toBe(true);
    expect(await f.page.locator("[data-home-intro]").count()).toBe(0);
    await f.close();
  });

  it("leaves alone a screen asked for while its code is on its way, when the account comes in meanwhile", async () => {
    // The tier list's code is held until the client's account has come in
    // and been drawn in the title bar, home still on show beneath.
    let letCodeIn!: () => void;
    const codeIn = new Promise<void>((go) => (letCodeIn = go));
    let asked!: () => void;
    const codeAsked = new Promise<void>((go) => (asked = go));
    const f = await open({ connected: true }, undefined, ["lcu_get_current_summoner"], (p) =>
      void p.route(/\/tierlist-[^/]*\.js$/, async (route) => {
        asked();
        await codeIn;
        await route.continue();
      }),
    );
    await go(f.page, "/tierlist");
    await codeAsked;
    await release(f.page, "lcu_get_current_summoner");
    await f.page.waitForSelector("[data-account-switcher=single]");
    expect(await f.page.locator("[data-screen=HomePage]").count()).toBe(1);
    letCodeIn();
    await f.page.waitForSelector("[data-screen]:not([data-screen=HomePage])");
    expect(await f.page.getAttribute("[data-screen]", "data-screen")).toBe("TierListPage");
    expect(await path(f.page)).toBe("/tierlist");
    await f.close();
  });

  it("shows the introduction only once the connection check has answered", async () => {
    // The check's answer waits until the page has drawn and been looked at.
    const f = await open({}, undefined, ["lcu_is_connected"]);
    await f.page.waitForSelector("[data-screen=HomePage]");
    await waitForCalls(f.page, (c) => c.some((x) => x.cmd === "lcu_is_connected"));
    expect(await f.page.locator("[data-home-intro]").count()).toBe(0);
    await release(f.page, "lcu_is_connected");
    await f.page.waitForSelector("[data-home-intro]");
    expect(await f.page.textContent("[data-home-intro]")).toContain(
      "Open the League client or search a summoner above to begin. Runes and summoner spells auto-import during champ select in every queue when enabled in Settings.",
    );
    await f.close();
  });

  it("shows the introduction when the connection check fails", async () => {
    const f = await open({ failures: { lcu_is_connected: "poisoned lock: another task failed inside" } });
    await f.page.waitForSelector("[data-home-intro]");
    await f.close();
  });
});

describe("the profile", { timeout: 300_000 }, () => {
  it("draws only placeholders while loading, never Unranked or No matches found", async () => {
    // Each answer waits until the test has looked at what comes before it.
    const f = await open({}, PROFILE, ["api_get_summoner_by_riot_id", "api_get_ranked_entries_by_puuid", "api_get_matches_by_puuid"]);
    await f.page.waitForSelector("[data-profile-state=loading]");
    const text = await f.page.textContent("[data-screen=SummonerProfilePage]");
    expect(text).not.toContain("Unranked");
    expect(text).not.toContain("No matches found");
    expect(await f.page.locator("[data-ranked][data-state=placeholder]").count()).toBe(2);
    expect(await f.page.locator("[data-match-list=loading] [data-match-skeleton]").count()).toBe(5);
    // The profile has come, the ranked entries not yet: still placeholders.
    await release(f.page, "api_get_summoner_by_riot_id");
    await f.page.waitForSelector("[data-profile-state=shown]");
    expect(await f.page.locator("[data-ranked][data-state=placeholder]").count()).toBe(2);
    expect(await f.page.textContent("[data-screen=SummonerProfilePage]")).not.toContain("Unranked");
    await release(f.page, "api_get_ranked_entries_by_puuid");
    await f.page.waitForSelector("[data-ranked=solo][data-state=ranked]");
    expect(await f.page.textContent("[data-ranked=solo]")).toContain("GOLD II");
    expect(await f.page.textContent("[data-ranked=flex]")).toContain("SILVER I");
    await release(f.page, "api_get_matches_by_puuid");
    await f.page.waitForSelector("[data-match-list=shown]");
    expect(await cards(f.page)).toBe(10);
    await f.close();
  });

  it("shows each lookup failure's own text, and Retry asks again", async () => {
    const f = await open();
    const texts = [
      ["Nobody", "Player Nobody#KR1 not found"],
      ["Gone", "Summoner not found on KR"],
      ["Busy", "rate limited — try again shortly"],
      ["Locked", "proxy auth failed (check PROXY_API_KEY)"],
    ];
    for (const [name, text] of texts) {
      // The first try and the page-wide retry both fail.
      await f.page.evaluate((t) => window.__double!.fail("api_get_summoner_by_riot_id" as never, t as never, 2 as never), text);
      await go(f.page, `/summoner-profile/kr/${name}/KR1`);
      await f.page.waitForSelector(`[data-profile-state=error] >> text=${text}`);
      expect(await f.page.textContent("[data-profile-state=error]")).toContain("Couldn't load summoner");
    }
    const before = (await calls(f.page)).filter((x) => x.cmd === "api_get_summoner_by_riot_id").length;
    await f.page.click("[data-profile-state=error] button:has-text('Retry')");
    await f.page.waitForSelector("[data-profile-state=shown]");
    const after = (await calls(f.page)).filter((x) => x.cmd === "api_get_summoner_by_riot_id");
    expect(after.length).toBe(before + 1);
    expect(after.at(-1)!.args).toEqual({ region: "kr", gameName: "Locked", tagLine: "KR1" });
    await f.close();
  });

  it.each([
    ["the first page of matches", "api_get_matches_by_puuid", "[data-match-list=failed]", "[data-match-list=shown]", ["No matches found", "No Ranked Solo games yet."]],
    ["the ranked standing", "api_get_ranked_entries_by_puuid", "[data-ranked][data-state=failed]", "[data-ranked=solo][data-state=ranked]", ["Unranked"]],
  ])("shows a failed lookup of %s as a failure with its Retry, never as an empty answer", async (_, cmd, failed, shown, emptyTexts) => {
    const f = await open();
    const text = "rate limited — try again shortly";
    // The first try and the page-wide retry both fail.
    await f.page.evaluate(([c, t]) => window.__double!.fail(c as never, t as never, 2 as never), [cmd, text]);
    await go(f.page, PROFILE);
    await f.page.waitForSelector(`${failed} >> text=${text}`);
    const screen = await f.page.textContent("[data-screen=SummonerProfilePage]");
    for (const empty of emptyTexts) expect(screen).not.toContain(empty);
    await f.page.locator(failed).getByRole("button", { name: /Retry/ }).first().click();
    await f.page.waitForSelector(shown);
    expect(await f.page.locator(failed).count()).toBe(0);
    await f.close();
  });

  it("shows the flex queue empty with Show all queues, which lists every queue", async () => {
    const f = await open({}, PROFILE);
    await f.page.waitForSelector("[data-match-list=shown]");
    await filter(f.page, 440).click();
    await f.page.waitForSelector("[data-match-list=empty]");
    expect(await f.page.textContent("[data-match-list=empty]")).toContain("No matches found");
    expect(await f.page.textContent("[data-match-list=empty]")).toContain("No Ranked Flex games yet.");
    await f.page.click("[data-show-all]");
    await f.page.waitForSelector("[data-match-list=shown]");
    expect(await pressedFilter(f.page)).toBe("0");
    expect(await cards(f.page)).toBe(10);
    const c = await calls(f.page);
    expect(matchCalls(c).map((x) => x.args.queue ?? "none")).toEqual([420, 440, "none"]);
    expect(Object.hasOwn(matchCalls(c)[2].args, "queue")).toBe(false);
    await f.close();
  });

  it("asks for start 0, 10 and 20 while scrolling through 25 games, and stops", async () => {
    const f = await open({}, PROFILE);
    await f.page.waitForSelector("[data-match-list=shown]");
    await filter(f.page, 0).click();
    // The user holds the list at its end: at every frame, before the page's
    // watch on the end looks, so the end never leaves the view while pages come.
    await f.page.evaluate(() => {
      const root = document.querySelector("[data-scroll-root]")!;
      const hold = () => {
        root.scrollTop = root.scrollHeight;
        requestAnimationFrame(hold);
      };
      hold();
    });
    await scrollUntil(f.page, "[data-match-id]", 25);
    // The end of the list is in view, and the page's own watch on it has been told: nothing more is asked.
    await f.page.waitForFunction(() => document.querySelectorAll("[data-match-skeleton]").length === 0);
    await scrollToEnd(f.page);
    await seenInView(f.page, "[data-end-marker]");
    expect(await cards(f.page)).toBe(25);
    expect(starts(await calls(f.page), undefined)).toEqual([0, 10, 20]);
    expect(matchCalls(await calls(f.page)).every((x) => x.args.count === 10)).toBe(true);
    // The 11.9 game: its length in milliseconds and no end time.
    const clash = f.page.locator("[data-match-id^='NA1_3891319810']");
    expect(await clash.locator("[data-duration]").textContent()).toBe("24m 44s");
    expect(await clash.locator("[data-time-ago]").textContent()).toBe("");
    await f.close();
  });

  it("asks for a failed further page again only on Retry", async () => {
    const f = await open({}, PROFILE);
    await f.page.waitForSelector("[data-match-list=shown]");
    await f.page.evaluate(() => window.__double!.fail("api_get_matches_by_puuid" as never, "rate limited — try again shortly" as never, 2 as never));
    await scrollToEnd(f.page);
    await f.page.waitForSelector("[data-more-failed]");
    expect(await f.page.textContent("[data-more-failed]")).toContain("Couldn't load more matches");
    // The first try and the page-wide retry; then nothing while the marker
    // stays in view, nor when it comes into view again.
    expect(starts(await calls(f.page), 420)).toEqual([0, 10, 10]);
    for (let i = 0; i < 3; i++) {
      await scrollToTop(f.page);
      await scrollToEnd(f.page);
      await seenInView(f.page, "[data-end-marker]");
    }
    expect(starts(await calls(f.page), 420)).toEqual([0, 10, 10]);
    expect(await cards(f.page)).toBe(10);
    await f.page.click("[data-more-failed] button:has-text('Retry')");
    await f.page.waitForFunction(() => document.querySelectorAll("[data-match-id]").length === 20);
    expect(starts(await calls(f.page), 420).slice(0, 4)).toEqual([0, 10, 10, 10]);
    await f.close();
  });

  it.each([
    ["/, %, # and ?", awkwardRiotId.gameName, awkwardRiotId.tagLine],
    ["Hangul", "플레이어일", "X17"],
  ])("carries a Riot ID with %s from a participant link into the command unchanged, keeping the queue filter", async (_name, gameName, tagLine) => {
    const f = await open({}, PROFILE);
    await f.page.waitForSelector("[data-match-list=shown]");
    await filter(f.page, 0).click();
    await f.page.waitForSelector("[data-match-list=shown] [data-match-id^='KR_8322458588']");
    await f.page.locator("a[data-participant=link]", { hasText: gameName }).first().click();
    await waitForCalls(f.page, (c) => c.some((x) => x.cmd === "api_get_summoner_by_riot_id" && x.args.gameName === gameName));
    const lookups = (await calls(f.page)).filter((x) => x.cmd === "api_get_summoner_by_riot_id");
    expect(lookups.at(-1)!.args).toEqual({ region: "kr", gameName, tagLine });
    expect(await path(f.page)).toBe(`/summoner-profile/kr/${encodeURIComponent(gameName)}/${encodeURIComponent(tagLine)}`);
    expect(await pressedFilter(f.page)).toBe("0");
    // A new page (the refresh button) starts at Ranked Solo again.
    await f.page.click('[data-history-nav] button[aria-label="Refresh"]');
    await f.page.waitForSelector("[data-match-list=shown]");
    expect(await pressedFilter(f.page)).toBe("420");
    await f.close();
  });

  it("draws a participant without a Riot ID as plain text", async () => {
    const f = await open({}, PROFILE);
    await f.page.waitForSelector("[data-match-list=shown]");
    await filter(f.page, 0).click();
    await scrollUntil(f.page, "[data-match-id^='NA1_3891319810']");
    const clash = f.page.locator("[data-match-id^='NA1_3891319810']");
    expect(await clash.locator("a[data-participant]").count()).toBe(0);
    expect(await clash.locator("[data-participant=plain]").count()).toBe(10);
    expect(await clash.locator("[data-participant=plain]").first().textContent()).toBe("Player7");
    await f.close();
  });
});
