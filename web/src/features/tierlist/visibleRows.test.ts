import { describe, expect, it } from "vitest";
import type { TierListRow } from "../../bridge/types";
import { nextSort, visibleRows, type SortKey } from "./visibleRows";
import { championRowPath, emptyHint, summaryLine } from "./TierListPage";

const row = (slug: string, over: Partial<Record<keyof TierListRow, unknown>> = {}) =>
  ({
    cid: 1, name: slug[0].toUpperCase() + slug.slice(1), slug, rank: 1, tier: 3, lane: "middle",
    winRate: 50, winRateDelta: 0, pickRate: 1, banRate: 1, games: 100, laneRate: 90, ...over,
  }) as TierListRow;

const slugs = (rows: TierListRow[]) => rows.map((r) => r.slug);

describe("the visible rows", () => {
  const rows = [
    row("ahri", { name: "Ahri", rank: 2, winRate: 52 }),
    row("kaisa", { name: "Kai'Sa", rank: 1, winRate: 50 }),
    row("monkeyking", { name: "Wukong", rank: 3, winRate: 50 }),
    row("aatrox", { name: "Aatrox", rank: 4, winRate: 48 }),
  ];

  it.each([
    ["", ["kaisa", "ahri", "monkeyking", "aatrox"]],
    ["  AHR ", ["ahri"]],
    ["monkey", ["monkeyking"]], // the slug
    ["wuKONG", ["monkeyking"]], // the name
    ["kai'", ["kaisa"]],
    ["zz", []],
  ])("the search %j keeps %j", (search, expected) => {
    expect(slugs(visibleRows(rows, search, "rank", "asc"))).toEqual(expected);
  });

  it("keeps equal rows in reply order ascending and reverses them descending", () => {
    expect(slugs(visibleRows(rows, "", "winRate", "asc"))).toEqual(["aatrox", "kaisa", "monkeyking", "ahri"]);
    expect(slugs(visibleRows(rows, "", "winRate", "desc"))).toEqual(["ahri", "monkeyking", "kaisa", "aatrox"]);
  });

  it("sorts names by the locale's collation, not by code points", () => {
    const named = [row("b", { name: "Ölaf" }), row("a", { name: "Zed" }), row("c", { name: "annie" })];
    expect(slugs(visibleRows(named, "", "name", "asc"))).toEqual(["c", "b", "a"]);
  });

  it.each<[string, Partial<Record<keyof TierListRow, unknown>>]>([
    ["absent", { winRate: undefined }],
    ["null", { winRate: null }],
    ["text", { winRate: "52.1" }],
    ["not a number", { winRate: Number.NaN }],
  ])("puts a row whose figure is %s after every number, in either direction", (_name, broken) => {
    const list = [row("a", { winRate: 49 }), row("x", broken), row("b", { winRate: 51 })];
    expect(slugs(visibleRows(list, "", "winRate", "asc"))).toEqual(["a", "b", "x"]);
    expect(slugs(visibleRows(list, "", "winRate", "desc"))).toEqual(["b", "a", "x"]);
  });

  it("takes a missing name or slug for empty text and a missing list for no rows", () => {
    const list = [row("b", { name: undefined }), row("a", { slug: undefined, name: "Ahri" })];
    expect(visibleRows(list, "ahri", "rank", "asc")).toHaveLength(1);
    expect(visibleRows(list, "", "name", "asc")[0].slug).toBe("b");
    expect(visibleRows(undefined, "", "rank", "asc")).toEqual([]);
    expect(visibleRows([null as unknown as TierListRow, row("a")], "", "rank", "asc")).toHaveLength(1);
  });
});

describe("sorting clicks", () => {
  it.each<[SortKey, "asc" | "desc"]>([
    ["rank", "asc"],
    ["name", "asc"],
    ["lane", "asc"],
    ["tier", "desc"],
    ["winRate", "desc"],
    ["winRateDelta", "desc"],
    ["pickRate", "desc"],
    ["banRate", "desc"],
    ["games", "desc"],
  ])("a first click on %s sorts %s", (key, direction) => {
    const from = key === "name" ? ("rank" as const) : ("name" as const);
    expect(nextSort({ key: from, direction: "asc" }, key)).toEqual({ key, direction });
  });

  it("flips the current column and starts another afresh", () => {
    let s = nextSort({ key: "rank", direction: "asc" }, "winRate");
    expect(s).toEqual({ key: "winRate", direction: "desc" });
    s = nextSort(s, "winRate");
    expect(s).toEqual({ key: "winRate", direction: "asc" });
    expect(nextSort(s, "rank")).toEqual({ key: "rank", direction: "asc" });
  });
});

describe("the screen's texts", () => {
  it("quotes the trimmed search as typed in the empty-state hint", () => {
    expect(emptyHint("  ZeD ")).toBe("No results for “ZeD”. Try a different name or clear the search.");
    expect(emptyHint("   ")).toBe("Try a different rank, region, or position.");
  });

  it("draws the summary line only with both figures", () => {
    expect(summaryLine(1_234_567, 50.123)).toBe(`${(1_234_567).toLocaleString()} games · avg win rate 50.12%`);
    expect(summaryLine(1_234_567, undefined)).toBeNull();
    expect(summaryLine(undefined, 50)).toBeNull();
  });

  it("encodes each segment of a row's link", () => {
    expect(championRowPath("nunu", "emerald_plus", "support", "global")).toBe("/champion/nunu/emerald_plus/support/global");
    expect(championRowPath("a/b?c", "all", "", "kr")).toBe("/champion/a%2Fb%3Fc/all//kr");
  });
});
