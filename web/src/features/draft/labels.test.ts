import { describe, expect, it } from "vitest";
import { formatDelta, roleLabel } from "./labels";

describe("labels", () => {
  it.each([
    [null, "—"],
    [Number.NaN, "—"],
    [0, "0.0"],
    [1.46, "+1.5"],
    [-0.3, "-0.3"],
  ])("formatDelta(%s) = %s", (v, want) => expect(formatDelta(v)).toBe(want));
  it.each([
    ["support", "Support"],
    ["middle", "Middle"],
    ["all", "all"],
    ["flex", "flex"],
  ])("roleLabel(%s) = %s", (v, want) => expect(roleLabel(v)).toBe(want));
});
