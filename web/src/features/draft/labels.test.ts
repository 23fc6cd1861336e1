import { describe, expect, it } from "vitest";
import { deltaSign, formatDelta, roleLabel } from "./labels";

describe("labels", () => {
  // The sign, and with it the colour, follows the text: what rounds to zero is neither.
  it.each([
    [null, "—", null],
    [Number.NaN, "—", null],
    [0, "0.0", 0],
    [-0.04, "0.0", 0],
    [0.04, "0.0", 0],
    [1.46, "+1.5", 1],
    [-0.3, "-0.3", -1],
    [-0.06, "-0.1", -1],
  ])("formatDelta(%s) = %s, sign %s", (v, text, sign) => {
    expect(formatDelta(v)).toBe(text);
    expect(deltaSign(v)).toBe(sign);
  });
  it.each([
    ["support", "Support"],
    ["middle", "Middle"],
    ["all", "all"],
    ["flex", "flex"],
  ])("roleLabel(%s) = %s", (v, want) => expect(roleLabel(v)).toBe(want));
});
