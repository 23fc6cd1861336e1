// The tier list in Chromium on the bridge's double, with 170 champions in
// five lanes (850 rows for all lanes): the default request, the lane filter,
// sorting, the error row and its Retry, the empty state, the summary line
// and opening a row from the keyboard.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { TierList } from "../src/bridge/types";
import { largeTierList } from "../test/double/profileFixtures";
import { builtPage, calls, waitForCalls, type CallRecord } from "./support";

const site = builtPage();

const lists: Record<string, TierList> = { all: largeTierList() };
for (const lane of ["top", "jungle", "middle", "bottom", "support"]) lists[lane] = largeTierList(lane);

// The program serves its cached pictures under its own scheme, which
// Chromium cannot load: here each becomes a small square, so that 850 rows
// do not each fail, resolve again and fail once more.
const pictures = `(() => {
  const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, "src");
  const square = "data:image/svg+xml," + encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#3b82f6"/></svg>');
  Object.defineProperty(HTMLImageElement.prototype, "src", {
    set(v) { src.set.call(this, String(v).startsWith("asset://") ? square : v); },
    get() { return src.get.call(this); },
  });
})();`;

/** The tier list screen, the relay answering each lane with its own rows (or `list` for every request). */
async function open(list?: TierList) {
  // Still: the pulsing placeholders and row entrances are not what is tested.
  const { context, page } = await site.open({ before: pictures, reducedMotion: "reduce" });
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.waitForFunction(() => window.__qmTest?.canNavigate());
  await page.evaluate(
    ([byLane, fixed]) =>
      window.__double!.setHandler(
        "lolalytics_get_tierlist" as never,
        ((args: { lane?: string }) => fixed ?? byLane[args.lane ?? "all"]) as never,
      ),
    [lists, list ?? null] as const,
  );
  await page.evaluate(() => window.__qmTest!.navigate("/tierlist"));
  await page.waitForSelector("[data-screen=TierListPage]");
  return {
    page,
    async close() {
      await context.close();
      expect(errors).toEqual([]);
    },
  };
}

const tierCalls = (c: CallRecord[]) => c.filter((x) => x.cmd === "lolalytics_get_tierlist").map((x) => x.args);
const firstCells = (page: Page, n = 3) =>
  page.$$eval(
    "tr[data-row]",
    (rows, n) => rows.slice(0, n).map((r) => Array.from(r.querySelectorAll("td")).map((td) => (td.textContent ?? "").trim())),
    n,
  );
const headers = (page: Page) => page.$$eval("thead th", (ths) => ths.map((th) => (th.textContent ?? "").trim()));
const path = (page: Page) => page.evaluate(() => window.__qmTest!.path() as unknown as string);

describe("the tier list", { timeout: 300_000 }, () => {
  it("asks with the default rank and region and no lane, and draws 850 rows and the summary", async () => {
    const f = await open();
    await f.page.waitForFunction(() => document.querySelectorAll("tr[data-row]").length === 850);
    expect(tierCalls(await calls(f.page))).toEqual([{ tier: "emerald_plus", region: "global" }]);
    expect(await headers(f.page)).toEqual(["#▲", "Champion", "Tier", "Lane", "Win %", "Δ", "Pick %", "Ban %", "Games"]);
    const all = lists.all;
    expect(await f.page.textContent("[data-tierlist-summary]")).toBe(
      `${all.totalGames.toLocaleString("en-US")} games · avg win rate 50.12%`,
    );
    const [first] = await firstCells(f.page, 1);
    const top = all.champions![0];
    expect(first[0]).toBe("1");
    expect(first[1]).toBe(top.name);
    expect(first[4]).toBe(`${top.winRate.toFixed(2)}%`);
    await f.close();
  });

  it("asks for support on Utility, hides the Lane column, and opens a row with the lane and region", async () => {
    const f = await open();
    await f.page.waitForSelector("tr[data-row]");
    await f.page.click("[data-lane=utility]");
    await waitForCalls(f.page, (c) => tierCalls(c).some((a) => a.lane === "support"));
    await f.page.waitForFunction(() => document.querySelectorAll("tr[data-row]").length === 170);
    expect(tierCalls(await calls(f.page)).at(-1)).toEqual({ tier: "emerald_plus", region: "global", lane: "support" });
    expect(await headers(f.page)).not.toContain("Lane");
    const slug = await f.page.getAttribute("tr[data-row] >> nth=0", "data-row");
    await f.page.click("tr[data-row] >> nth=0");
    await f.page.waitForSelector("[data-screen=ChampionPage]");
    expect(await path(f.page)).toBe(`/champion/${slug!.split("/")[0]}/emerald_plus/support/global`);
    await f.close();
  });

  it("sorts Win % highest first, then lowest first, and # by rank again", async () => {
    const f = await open();
    await f.page.waitForSelector("tr[data-row]");
    const winRates = async () => (await firstCells(f.page, 850)).map((c) => parseFloat(c[4]));
    await f.page.click("[data-sort=winRate]");
    let w = await winRates();
    expect(w).toEqual([...w].sort((a, b) => b - a));
    expect(await f.page.textContent("[data-sort=winRate] [data-sort-arrow]")).toBe("▼");
    await f.page.click("[data-sort=winRate]");
    w = await winRates();
    expect(w).toEqual([...w].sort((a, b) => a - b));
    expect(await f.page.textContent("[data-sort=winRate] [data-sort-arrow]")).toBe("▲");
    await f.page.click("[data-sort=rank]");
    const ranks = (await firstCells(f.page, 850)).map((c) => Number(c[0]));
    expect(ranks).toEqual(Array.from({ length: 850 }, (_, i) => i + 1));
    expect(await f.page.textContent("[data-sort=winRate] [data-sort-arrow]")).toBe("");
    await f.close();
  });

  it("sorted by Lane and narrowed to one lane, sorts by rank again: the hidden column's order would show no arrow", async () => {
    const f = await open();
    await f.page.waitForSelector("tr[data-row]");
    await f.page.click("[data-sort=lane]");
    expect(await f.page.textContent("[data-sort=lane] [data-sort-arrow]")).toBe("▲");
    await f.page.click("[data-lane=middle]");
    await f.page.waitForFunction(() => document.querySelectorAll("tr[data-row]").length === 170 && !document.querySelector("[data-sort=lane]"));
    expect(await headers(f.page)).toContain("#▲");
    const ranks = (await firstCells(f.page, 170)).map((c) => Number(c[0]));
    expect(ranks).toEqual([...ranks].sort((a, b) => a - b));
    await f.close();
  });

  it("refetches the list on screen at once on Retry and only marks the others stale", async () => {
    const f = await open();
    await f.page.waitForSelector("tr[data-row]");
    await f.page.click("[data-lane=top]");
    await f.page.waitForFunction(() => document.querySelectorAll("tr[data-row]").length === 170);
    await f.page.evaluate(() => window.__double!.fail("lolalytics_get_tierlist" as never, "Quillmere API /tierlist → 503: upstream" as never));
    await f.page.click("[data-lane=jungle]");
    await f.page.waitForSelector("[data-tierlist-error]");
    expect(await f.page.textContent("[data-tierlist-error]")).toContain("Couldn't load tierlist");
    expect(await f.page.textContent("[data-tierlist-error]")).toContain("Quillmere API /tierlist → 503: upstream");
    expect(await f.page.$$eval("[data-tierlist-error] td", (t) => t.map((x) => x.colSpan))).toEqual([8]);
    await f.page.evaluate(() => window.__double!.succeed("lolalytics_get_tierlist" as never));
    const before = tierCalls(await calls(f.page));
    await f.page.click("[data-tierlist-error] button:has-text('Retry')");
    // The retry's one pass asks for every list it refetches at once; the
    // jungle list's answer drawn is the sign that pass is over.
    await waitForCalls(f.page, (c) => tierCalls(c).length > before.length);
    await f.page.waitForFunction(() => document.querySelectorAll("tr[data-row]").length === 170);
    const after = tierCalls(await calls(f.page)).slice(before.length);
    expect(after).toEqual([{ tier: "emerald_plus", region: "global", lane: "jungle" }]);
    // The top list went stale with it: showing it again fetches it.
    await f.page.click("[data-lane=top]");
    await waitForCalls(f.page, (c) => tierCalls(c).length === before.length + 2);
    expect(tierCalls(await calls(f.page)).at(-1)).toEqual({ tier: "emerald_plus", region: "global", lane: "top" });
    await f.close();
  });

  it("hints at the trimmed search when nothing matches, and Clear search brings the rows back", async () => {
    const f = await open();
    await f.page.waitForSelector("tr[data-row]");
    await f.page.fill("input[type=search]", "  ahR ");
    await f.page.waitForFunction(() => document.querySelectorAll("tr[data-row]").length === 5);
    await f.page.fill("input[type=search]", "  ZzQ ");
    await f.page.waitForSelector("[data-tierlist-empty]");
    expect(await f.page.textContent("[data-tierlist-empty]")).toContain("No champions match your filters");
    expect(await f.page.textContent("[data-empty-hint]")).toBe("No results for “ZzQ”. Try a different name or clear the search.");
    await f.page.click("[data-tierlist-empty] button:has-text('Clear search')");
    await f.page.waitForFunction(() => document.querySelectorAll("tr[data-row]").length === 850);
    expect(await f.page.inputValue("input[type=search]")).toBe("");
    await f.close();
  });

  it("shows the filters' hint on an empty reply, and no summary without an average", async () => {
    const f = await open({ totalGames: 10, patch: "15.12" } as unknown as TierList);
    await f.page.waitForSelector("[data-tierlist-empty]");
    expect(await f.page.textContent("[data-empty-hint]")).toBe("Try a different rank, region, or position.");
    expect(await f.page.locator("[data-tierlist-summary]").count()).toBe(0);
    await f.close();
  });

  it("draws — for a missing figure and sorts it after every number", async () => {
    const rows = lists.middle.champions!.slice(0, 3).map((r) => ({ ...r }));
    (rows[0] as unknown as Record<string, unknown>).winRate = null;
    delete (rows[1] as unknown as Record<string, unknown>).games;
    const f = await open({ champions: rows, totalGames: 1000, avgWinRate: 50, patch: "15.12" });
    await f.page.waitForSelector("tr[data-row]");
    const cells = await firstCells(f.page, 3);
    expect(cells[0][4]).toBe("—");
    expect(cells[1][8]).toBe("—");
    await f.page.click("[data-sort=winRate]");
    expect((await firstCells(f.page, 3))[2][1]).toBe(rows[0].name);
    await f.close();
  });

  it("reaches the rows with Tab and opens one with Enter", async () => {
    const f = await open();
    await f.page.waitForSelector("tr[data-row]");
    await f.page.focus("[data-sort=games]");
    await f.page.keyboard.press("Tab");
    const focused = await f.page.evaluate(() => document.activeElement?.getAttribute("data-row"));
    expect(focused).toBe(await f.page.getAttribute("tr[data-row] >> nth=0", "data-row"));
    await f.page.keyboard.press("Tab");
    const second = await f.page.evaluate(() => document.activeElement?.getAttribute("data-row"));
    await f.page.keyboard.press("Enter");
    await f.page.waitForSelector("[data-screen=ChampionPage]");
    const [slug, lane] = second!.split("/");
    expect(await path(f.page)).toBe(`/champion/${slug}/emerald_plus/${lane}/global`);
    await f.close();
  });
});
