import { describe, expect, it } from "vitest";
import type { RecentSearch } from "../../stores/recentSearches";
import { championPath, optionAt, parseSearch, profilePath, searchOptions } from "./searchModel";

const champions = [
  { id: 266, name: "Aatrox", slug: "aatrox" },
  { id: 103, name: "Ahri", slug: "ahri" },
  { id: 84, name: "Akali", slug: "akali" },
  { id: 166, name: "Akshan", slug: "akshan" },
  { id: 12, name: "Alistar", slug: "alistar" },
  { id: 32, name: "Amumu", slug: "amumu" },
  { id: 34, name: "Anivia", slug: "anivia" },
  { id: 1, name: "Annie", slug: "annie" },
  { id: 157, name: "Yasuo", slug: "yasuo" },
];

const recent = (gameName: string, tagLine: string, timestamp = 1): RecentSearch => ({
  gameName,
  tagLine,
  region: "EUW1",
  profileIconId: 1,
  timestamp,
});

describe("parseSearch", () => {
  it.each([
    ["", "", false, "", "", false],
    ["   ", "", false, "", "", false],
    ["Ahri", "Ahri", false, "Ahri", "", false],
    [" Player One # EUW ", "Player One # EUW", true, "Player One", "EUW", true],
    ["a#b#c", "a#b#c", true, "a", "b#c", true],
    ["#EUW", "#EUW", true, "", "EUW", false],
    ["Faker#", "Faker#", true, "Faker", "", false],
    ["Faker #  ", "Faker #", true, "Faker", "", false],
    ["Hide on bush#KR1", "Hide on bush#KR1", true, "Hide on bush", "KR1", true],
  ])("%j", (text, query, hasHash, gameName, tagLine, valid) => {
    expect(parseSearch(text)).toEqual({ query, hasHash, gameName, tagLine, valid });
  });
});

describe("searchOptions", () => {
  const names = (o: ReturnType<typeof searchOptions>) => ({
    recents: o.recents.map((r) => `${r.gameName}#${r.tagLine}`),
    champions: o.champions.map((c) => c.name),
    player: o.player,
    count: o.count,
  });

  it.each([
    ["a text no champion or recent holds: only the player option", "zzz", [], { recents: [], champions: [], player: true, count: 1 }],
    [
      "two letters, no recents: at most five champions in list order, then the player",
      "an",
      [],
      { recents: [], champions: ["Akshan", "Anivia", "Annie"], player: true, count: 4 },
    ],
    [
      "one letter: the first five champions that hold it",
      "a",
      [],
      { recents: [], champions: ["Aatrox", "Ahri", "Akali", "Akshan", "Alistar"], player: true, count: 6 },
    ],
    [
      "letter case is not compared",
      "AHR",
      [],
      { recents: [], champions: ["Ahri"], player: true, count: 2 },
    ],
    [
      "any # hides the champions, even when the part before names one",
      "Ahri#",
      [],
      { recents: [], champions: [], player: true, count: 1 },
    ],
    [
      "a leading # has no champion options",
      "#ahri",
      [],
      { recents: [], champions: [], player: true, count: 1 },
    ],
    [
      "an empty text lists every recent, in stored order, and no player option",
      "",
      [recent("Zed Main", "EUW"), recent("Ahri Fan", "NA1")],
      { recents: ["Zed Main#EUW", "Ahri Fan#NA1"], champions: [], player: false, count: 2 },
    ],
    [
      "recents whose game name holds the text, and champions",
      "ahr",
      [recent("Zed Main", "EUW"), recent("Ahri Fan", "NA1")],
      { recents: ["Ahri Fan#NA1"], champions: ["Ahri"], player: true, count: 3 },
    ],
    [
      "with a # the recents are matched on the whole Riot ID",
      "fan#n",
      [recent("Ahri Fan", "NA1"), recent("Fan", "EUW")],
      { recents: ["Ahri Fan#NA1"], champions: [], player: true, count: 2 },
    ],
    [
      "the tag line alone matches nothing without a #",
      "na1",
      [recent("Ahri Fan", "NA1")],
      { recents: [], champions: [], player: true, count: 1 },
    ],
  ] as const)("%s", (_name, text, recents, expected) => {
    expect(names(searchOptions(parseSearch(text), recents, champions))).toEqual(expected);
  });

  it("offers no champions while the list is not loaded", () => {
    expect(searchOptions(parseSearch("ahri"), [], undefined)).toMatchObject({ champions: [], player: true, count: 1 });
  });

  it("numbers the recents first, then the champions, then the player option", () => {
    const recents = [recent("Aa", "1"), recent("Ab", "2"), recent("Ac", "3")];
    const options = searchOptions(parseSearch("a"), recents, champions.slice(0, 2));
    expect(options.count).toBe(6);
    expect([0, 2, 3, 4, 5, 6, -1].map((i) => {
      const o = optionAt(options, i);
      return o === null ? null : o.kind === "recent" ? o.recent.gameName : o.kind === "champion" ? o.champion.name : "player";
    })).toEqual(["Aa", "Ac", "Aatrox", "Ahri", "player", null, null]);
  });
});

describe("paths", () => {
  it("percent-encodes each segment built from names and regions", () => {
    expect(profilePath("KR", "Hide on bush", "KR1")).toBe("/summoner-profile/KR/Hide%20on%20bush/KR1");
    expect(profilePath("euw1", "a/b?c", "x#y")).toBe("/summoner-profile/euw1/a%2Fb%3Fc/x%23y");
    expect(championPath("nunu & willump")).toBe("/champion/nunu%20%26%20willump");
  });
});
