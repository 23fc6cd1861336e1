import { describe, expect, it } from "vitest";
import { leaguePatch } from "./SettingsPage";

describe("the League patch", () => {
  it.each([
    ["15.12.1", "15.12"],
    ["15.12", "15.12"],
    ["lolpatch_7.20", "lolpatch_7.20"],
    ["16", "16"],
    ["", null],
    [null, null],
  ])("%j shows %j", (version, shown) => {
    expect(leaguePatch(version)).toBe(shown);
  });
});
