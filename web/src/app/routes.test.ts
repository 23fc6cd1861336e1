// The route table's page names, as page views report them.
import { describe, expect, it } from "vitest";
import { pageName } from "./routes";

describe("pageName", () => {
  it.each([
    ["/", "home"],
    ["/summoner-profile/euw1/Faker/KR1", "summoner-profile"],
    ["/summoner-profile/", "summoner-profile"],
    ["/summoner-profile", "unknown"],
    ["/champion/ahri", "champion-detail"],
    ["/champion/ahri/gold/middle/euw", "champion-detail"],
    ["/tierlist", "tierlist"],
    ["/tierlist/", "unknown"],
    ["/champ-select", "champ-select"],
    ["/settings", "settings"],
    ["/elsewhere", "unknown"],
    ["", "unknown"],
  ])("%s is %s", (path, name) => {
    expect(pageName(path)).toBe(name);
  });
});
