import { describe, expect, it } from "vitest";
import {
  buildModeForSnapshot,
  clientPositionToLane,
  formatTierGrade,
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

  it("opponent roles are the lanes under the relay's names", () => {
    expect(opponentRoleOptions.map((o) => [o.id, o.label])).toEqual([
      ["all", "All roles"],
      ["top", "Top"],
      ["jungle", "Jungle"],
      ["middle", "Middle"],
      ["bottom", "Bottom"],
      ["support", "Support"],
    ]);
  });
});

describe("snapshot conversions", () => {
  it.each([
    ["top", "top"],
    ["UTILITY", "utility"],
    ["support", "utility"],
    ["Middle", "middle"],
    ["", "all"],
    ["fill", "all"],
  ])("position %s is lane %s", (position, lane) => {
    expect(clientPositionToLane(position)).toBe(lane);
  });

  it.each([
    ["ARAM", 480, "aram"],
    ["CLASSIC", 450, "aram"],
    ["CLASSIC", 720, "aram"],
    ["CLASSIC", 480, "swift"],
    ["CLASSIC", 420, "ranked"],
    ["", -1, "ranked"],
  ])("game mode %s, queue %i is %s", (gameMode, queueId, mode) => {
    expect(buildModeForSnapshot({ gameMode, queueId })).toBe(mode);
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
