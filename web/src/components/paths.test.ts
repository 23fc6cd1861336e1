import { describe, expect, it } from "vitest";
import { championPath, profilePath } from "./paths";

describe("the linked paths", () => {
  it.each([
    ["slug only", championPath("ahri"), "/champion/ahri"],
    ["every filter", championPath("ahri", "master_plus", "support", "kr"), "/champion/ahri/master_plus/support/kr"],
    ["an odd slug stays in its segment", championPath("a/b?c"), "/champion/a%2Fb%3Fc"],
    ["a Riot ID with / % # ? and Hangul", profilePath("kr", "가/%#?", "K R"), "/summoner-profile/kr/%EA%B0%80%2F%25%23%3F/K%20R"],
  ])("%s", (_name, path, expected) => {
    expect(path).toBe(expected);
  });
});
