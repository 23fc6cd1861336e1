// The filters' pictures as the screens look them up.
import { describe, expect, it } from "vitest";
import { laneChoices, laneIcons, opponentRoleChoices } from "./filterIcons";

describe("filter pictures", () => {
  it("gives a glyph to the five statistics lanes and to no other name", () => {
    const utility = laneChoices.find((o) => o.id === "utility")!.icon;
    expect(laneIcons.support).toBe(utility);
    for (const lane of ["top", "jungle", "middle", "bottom"]) {
      expect(laneIcons[lane]).toBe(laneChoices.find((o) => o.id === lane)!.icon);
    }
    for (const name of ["all", "utility", "TOP", "", "constructor", "toString", "__proto__", "hasOwnProperty"]) {
      expect(laneIcons[name]).toBeUndefined();
    }
  });

  it("gives each opponent role the picture of its lane", () => {
    expect(opponentRoleChoices.map((o) => o.icon)).toEqual(laneChoices.map((o) => o.icon));
  });
});
