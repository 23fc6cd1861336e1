import { describe, expect, it } from "vitest";
import { mergeSettings, settingsShapes } from "../stores/settings";
import {
  formatTierGrade,
  laneIcons,
  laneOptions,
  opponentRoleOptions,
  statsLaneToPosition,
  tierGradeColors,
  toStatsLane,
} from "./vocabulary";

describe("lane conversions", () => {
  it.each([
    // page lane id, statistics lane
    ["all", undefined],
    ["top", "top"],
    ["jungle", "jungle"],
    ["middle", "middle"],
    ["bottom", "bottom"],
    ["utility", "support"],
    // not page lane ids
    ["support", undefined],
    ["TOP", undefined],
    ["", undefined],
    [null, undefined],
    ["constructor", undefined],
  ])("toStatsLane(%s) is %s", (lane, stats) => {
    expect(toStatsLane(lane)).toBe(stats);
  });

  it.each([
    ["top", "top"],
    ["jungle", "jungle"],
    ["middle", "middle"],
    ["bottom", "bottom"],
    ["support", "utility"],
    ["utility", "utility"],
    ["all", undefined],
    ["Support", undefined],
    ["", undefined],
    [undefined, undefined],
  ])("statsLaneToPosition(%s) is %s", (name, lane) => {
    expect(statsLaneToPosition(name)).toBe(lane);
  });

  it("every page lane goes to the relay and back unchanged", () => {
    for (const { id } of laneOptions) {
      expect(statsLaneToPosition(toStatsLane(id)) ?? "all").toBe(id);
    }
  });

  it("gives a glyph to the five statistics lanes and to no other name", () => {
    const utility = laneOptions.find((o) => o.id === "utility")!.icon;
    expect(laneIcons.support).toBe(utility);
    for (const lane of ["top", "jungle", "middle", "bottom"]) {
      expect(laneIcons[lane]).toBe(laneOptions.find((o) => o.id === lane)!.icon);
    }
    for (const name of ["all", "utility", "TOP", "", "constructor", "toString", "__proto__", "hasOwnProperty"]) {
      expect(laneIcons[name]).toBeUndefined();
    }
  });

  it("opponent roles are the lanes under the relay's names", () => {
    expect(opponentRoleOptions.map((o) => [o.id, o.label])).toEqual([
      ["all", "All roles"],
      ["top", "Top"],
      ["jungle", "Jungle"],
      ["middle", "Middle"],
      ["bottom", "Bottom"],
      ["support", "Support"],
    ]);
    expect(opponentRoleOptions.map((o) => o.icon)).toEqual(laneOptions.map((o) => o.icon));
  });
});

describe("tier grades", () => {
  it.each([
    [0, "S+"],
    [1, "S"],
    [2, "S-"],
    [3, "A+"],
    [7, "B"],
    [11, "C-"],
    [15, "E+"],
    [17, "E-"],
    [18, "18"],
    [2.5, "2.5"],
    [-1, "-1"],
    [Number.NaN, "NaN"],
  ])("grade index %s is %s", (index, text) => {
    expect(formatTierGrade(index)).toBe(text);
  });

  it.each([
    ["S+", "var(--rose)"],
    ["A", "var(--amber)"],
    ["B-", "var(--emerald)"],
    ["C+", "var(--sky)"],
    ["D", "var(--muted-foreground)"],
    ["E-", "var(--muted-foreground)"],
    ["18", "var(--foreground)"],
    ["s", "var(--foreground)"],
    ["", "var(--foreground)"],
    ["constructor", "var(--foreground)"],
    [null, "var(--foreground)"],
  ])("%s is drawn in %s", (grade, colour) => {
    expect(tierGradeColors(grade)).toBe(colour);
  });
});

describe("the tables as the settings read them", () => {
  it.each([
    // A stored rank or region is kept only when its table has it.
    [{ tier: "diamond", region: "kr" }, "diamond", "kr"],
    [{ tier: "1trick", region: "vn" }, "1trick", "vn"],
    [{ tier: "Diamond", region: "KR" }, "emerald_plus", "global"],
    [{ tier: "support", region: "euw1" }, "emerald_plus", "global"],
  ])("autoImport %j reads as tier %s and region %s", (stored, tier, region) => {
    const merged = mergeSettings(stored, settingsShapes.autoImport);
    expect([merged.tier, merged.region]).toEqual([tier, region]);
  });
});
