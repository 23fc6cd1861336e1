import { describe, expect, it } from "vitest";
import { freshPage } from "../../test/harness";
import { acceptRuneOverrides, runeOverrideKey, runeOverrides, type RuneSelection } from "./runeOverrides";

const selection: RuneSelection = {
  primaryStyleId: 8100,
  keystone: 8112,
  primaryRunes: [8139, 8138, 8135],
  subStyleId: 8200,
  secondaryRunes: [8226, 8210],
  shards: [5008, 5008, 5001],
};

describe("rune overrides", () => {
  it.each([
    [266, "ranked", "top", "266:top"],
    [266, "ranked", undefined, "266:"],
    [266, "ranked", null, "266:"],
    [266, "aram", "top", "266:aram"],
    [266, "swift", undefined, "266:swift"],
  ] as const)("champion %i in %s, lane %s: %s", (id, mode, lane, key) => {
    expect(runeOverrideKey(id, mode, lane)).toBe(key);
  });

  it("replace an entry whole, keep spells only when given, and clear without a write when absent", async () => {
    const { double } = freshPage();
    const o = runeOverrides();
    await o.save("266:top", selection, { spell1Id: 4, spell2Id: 12 });
    await o.save("266:top", selection);
    expect(Object.keys(o.binding.get()["266:top"])).toEqual(["selection", "savedAt"]);
    const sets = () => double.calls.filter((c) => c.cmd === "plugin:store|set").length;
    const before = sets();
    await o.clear("103:middle");
    expect(sets()).toBe(before);
    await o.clear("266:top");
    expect(o.binding.get()).toEqual({});
    expect(sets()).toBe(before + 1);
  });

  it("keep only usable entries from the file", () => {
    const good = { selection, savedAt: 5 };
    expect(
      acceptRuneOverrides({
        "266:top": good,
        "1:top": { selection: { ...selection, primaryRunes: [1] }, savedAt: 5 },
        "2:top": { selection, savedAt: 5, spells: { spell1Id: "4" } },
      }),
    ).toEqual({ "266:top": good });
  });
});
