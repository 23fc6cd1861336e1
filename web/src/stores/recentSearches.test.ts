import { describe, expect, it } from "vitest";
import { freshPage } from "../../test/harness";
import { acceptRecentSearches, addRecentSearch, recentSearches, removeRecentSearch, samePlayer, type RecentSearch } from "./recentSearches";

const entry = (gameName: string, tagLine: string, region = "EUW1", timestamp = 1): RecentSearch => ({
  gameName,
  tagLine,
  region,
  profileIconId: 1,
  timestamp,
});

describe("recent searches", () => {
  it.each([
    ["Faker", "KR1", "faker", "kr1", true],
    ["Élodie", "EUW", "ÉLODIE", "euw", true],
    ["Faker", "KR1", "Faker", "KR2", false],
    ["Faker", "KR1", "Faker ", "KR1", false],
  ])("%s#%s and %s#%s are the same player: %s", (g1, t1, g2, t2, same) => {
    expect(samePlayer({ gameName: g1, tagLine: t1 }, { gameName: g2, tagLine: t2 })).toBe(same);
  });

  it("puts a player found again on another region at the top, once", () => {
    const list = [entry("Other", "NA1", "NA1", 2), entry("Faker", "KR1", "KR", 1)];
    const { timestamp: _, ...found } = entry("FAKER", "kr1", "EUW1");
    expect(addRecentSearch(list, found, 99)).toEqual([{ ...found, timestamp: 99 }, list[0]]);
  });

  it("keeps eight: a ninth distinct player pushes the oldest out", () => {
    let list: RecentSearch[] = [];
    for (let i = 1; i <= 9; i++) list = addRecentSearch(list, { gameName: `P${i}`, tagLine: "T", region: "R", profileIconId: i }, i);
    expect(list.map((e) => e.gameName)).toEqual(["P9", "P8", "P7", "P6", "P5", "P4", "P3", "P2"]);
  });

  it("removes every entry of the same player", () => {
    expect(removeRecentSearch([entry("A", "1"), entry("b", "2"), entry("B", "2")], "b", "2")).toEqual([entry("A", "1")]);
  });

  it("keeps only entries of the right shape from the file", () => {
    expect(acceptRecentSearches("x")).toBeUndefined();
    expect(acceptRecentSearches([entry("A", "1"), { gameName: "B" }, null, { ...entry("C", "3"), timestamp: "x" }])).toEqual([
      entry("A", "1"),
    ]);
  });

  it("stores a new entry through the settings file", async () => {
    const { double } = freshPage();
    await recentSearches().addRecent({ gameName: "Faker", tagLine: "KR1", region: "KR", profileIconId: 6 });
    expect(double.calls.at(-1)).toMatchObject({ cmd: "plugin:store|set", args: { key: "recentSearches" } });
  });
});
