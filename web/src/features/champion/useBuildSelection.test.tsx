import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { championBuild } from "../../../test/double/fixtures";
import type { ChampionBuild } from "../../bridge/types";
import { runeOverrides } from "../../stores/runeOverrides";
import { freshPage, settle } from "../../../test/harness";
import { pickShard, selectionFromBuild, type RuneSelection } from "./rules";
import { useBuildSelection } from "./useBuildSelection";

const base = selectionFromBuild(championBuild);
const stored: RuneSelection = pickShard(base, 2, 5011);
const jungleBuild: ChampionBuild = { ...championBuild, lane: "jungle" };

function render(build: ChampionBuild = championBuild, lane = "middle", files?: Record<string, Record<string, unknown>>, latency?: number) {
  const page = freshPage({ files, latency: latency ? { "plugin:store|get": latency } : undefined });
  const hook = renderHook(({ b, l }) => useBuildSelection(103, "ranked", l, b), { initialProps: { b: build, l: lane } });
  return { ...page, hook };
}

describe("useBuildSelection", () => {
  afterEach(() => void vi.useRealTimers());

  it("starts from the build, remembers on request and resets to the default", async () => {
    const { hook } = render();
    await act(() => settle());
    expect(hook.result.current).toMatchObject({ selection: base, remembered: false, isCustom: false, spellImportPreference: undefined });
    act(() => hook.result.current.onRuneChange(stored));
    expect(hook.result.current.isCustom).toBe(true);
    await act(async () => hook.result.current.toggleRemember());
    await act(() => settle());
    expect(runeOverrides().binding.get()["103:middle"].selection).toEqual(stored);
    act(() => hook.result.current.onSpellsChange({ spell1Id: 14, spell2Id: 4 }));
    await act(() => settle());
    expect(runeOverrides().binding.get()["103:middle"].spells).toEqual({ spell1Id: 14, spell2Id: 4 });
    await act(async () => hook.result.current.resetToDefault());
    await act(() => settle());
    expect(hook.result.current).toMatchObject({ selection: base, remembered: false, preferredSpells: undefined });
    // After a reset the import writes the recommended pair.
    expect(hook.result.current.spellImportPreference).toEqual({ spell1Id: 4, spell2Id: 14 });
    expect(runeOverrides().binding.get()).toEqual({});
  });

  it("adopts an entry that arrives late unless the view was edited", async () => {
    // The store answers 50 ms after it is asked, on the fake clock.
    vi.useFakeTimers();
    const files = { "settings.json": { runeOverrides: { "103:middle": { selection: stored, spells: { spell1Id: 4, spell2Id: 12 }, savedAt: 1 } } } };
    const late = render(championBuild, "middle", files, 50);
    await act(() => vi.advanceTimersByTimeAsync(49));
    expect(late.hook.result.current).toMatchObject({ selection: base, remembered: false });
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(late.hook.result.current).toMatchObject({ selection: stored, remembered: true, spells: { spell1Id: 4, spell2Id: 12 } });

    const edited = render(championBuild, "middle", files, 50);
    const mine = pickShard(base, 0, 5005);
    act(() => edited.hook.result.current.onRuneChange(mine));
    await act(() => vi.advanceTimersByTimeAsync(50));
    // The entry has come: the store holds it, and the edit stays.
    expect(runeOverrides().binding.get()["103:middle"]?.selection).toEqual(stored);
    expect(edited.hook.result.current).toMatchObject({ selection: mine, remembered: false });
  });

  it("keeps Smite for a jungler's chosen pair and starts again for another role", async () => {
    const { hook } = render(jungleBuild, "jungle");
    await act(() => settle());
    expect(hook.result.current.spells).toEqual({ spell1Id: 4, spell2Id: 11 });
    act(() => hook.result.current.onSpellsChange({ spell1Id: 4, spell2Id: 14 }));
    expect(hook.result.current.preferredSpells).toEqual({ spell1Id: 4, spell2Id: 11 });
    hook.rerender({ b: championBuild, l: "middle" });
    expect(hook.result.current.preferredSpells).toBeUndefined();
  });
});
