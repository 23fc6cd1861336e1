// The player's rune and spell choice for one champion in one role or build
// mode: started from the remembered override or from the build, edited on
// the page, and remembered on request.
import { useCallback, useState } from "react";
import type { ChampionBuild } from "../../bridge/types";
import { trackEvent } from "../../analytics/analytics";
import type { BuildMode } from "../../gamedata/vocabulary";
import { overrideRole, runeOverrideKey, runeOverrides, useRuneOverrides, type RuneOverrideEntry } from "../../stores/runeOverrides";
import { keepSmiteForJungle, recommendedSpells, sameSelection, selectionFromBuild, type RuneSelection, type SpellPair } from "./rules";

export function overrideKey(championId: number, buildMode: BuildMode, lane: string | null | undefined): string {
  return runeOverrideKey(championId, buildMode, lane);
}

export function useRuneOverride(championId: number | null | undefined, buildMode: BuildMode, lane: string | null | undefined) {
  const all = useRuneOverrides();
  const key = championId ? overrideKey(championId, buildMode, lane) : undefined;
  const entry: RuneOverrideEntry | undefined = key && Object.hasOwn(all, key) ? all[key] : undefined;
  const save = useCallback(
    (selection: RuneSelection, spells?: SpellPair | null) => {
      if (key) void runeOverrides().save(key, selection, spells ?? undefined);
    },
    [key],
  );
  const clear = useCallback(() => {
    if (key) void runeOverrides().clear(key);
  }, [key]);
  return { key, entry, override: entry?.selection, spellOverride: entry?.spells, save, clear };
}

interface State {
  view: string;
  build: ChampionBuild | null | undefined;
  selection: RuneSelection | undefined;
  chosen: SpellPair | undefined;
  explicitView: string | undefined;
  remembered: boolean;
  /** Whether the view had a stored entry when last seen: a late one is adopted. */
  hadEntry: boolean;
  lastEdited: string | undefined;
}

function start(view: string, build: ChampionBuild | null | undefined, entry: RuneOverrideEntry | undefined, lastEdited?: string): State {
  return {
    view,
    build,
    selection: entry?.selection ?? (build ? selectionFromBuild(build) : undefined),
    chosen: entry?.spells,
    explicitView: undefined,
    remembered: entry !== undefined,
    hadEntry: entry !== undefined,
    lastEdited,
  };
}

export interface BuildSelection {
  selection: RuneSelection | undefined;
  spells: SpellPair | undefined;
  preferredSpells: SpellPair | undefined;
  spellImportPreference: SpellPair | undefined;
  remembered: boolean;
  isCustom: boolean;
  onRuneChange(selection: RuneSelection): void;
  onSpellsChange(pair: SpellPair | null | undefined): void;
  toggleRemember(): void;
  resetToDefault(): void;
}

export function useBuildSelection(
  championId: number | null | undefined,
  buildMode: BuildMode,
  lane: string | null | undefined,
  build: ChampionBuild | null | undefined,
  spellPosition: string | null | undefined = lane,
): BuildSelection {
  const id = championId || undefined;
  const role = overrideRole(buildMode, lane);
  const view = `${id ?? ""}|${buildMode}|${role}`;
  const { entry, save, clear } = useRuneOverride(id, buildMode, lane);

  const [held, setHeld] = useState<State>(() => start(view, build, entry));
  let s = held;
  if (held.view !== view || held.build !== build) {
    s = start(view, build, entry, held.lastEdited);
    setHeld(s);
  } else if (entry && !held.hadEntry) {
    // The settings store finished loading after the view started.
    s = held.lastEdited === view ? { ...held, hadEntry: true } : { ...held, selection: entry.selection, chosen: entry.spells, remembered: true, hadEntry: true };
    setHeld(s);
  } else if (!entry && held.hadEntry) {
    s = { ...held, hadEntry: false };
    setHeld(s);
  }

  const position = buildMode === "aram" ? "" : (spellPosition ?? "");
  const preferredSpells = s.chosen ? keepSmiteForJungle(s.chosen, position) : undefined;
  const recommended = recommendedSpells(build);
  const defaultSpells = recommended ? keepSmiteForJungle(recommended, position) : undefined;
  const defaultSelection = build ? selectionFromBuild(build) : undefined;
  const isCustom =
    s.remembered || s.chosen !== undefined || (s.selection && defaultSelection ? !sameSelection(s.selection, defaultSelection) : false);

  const update = (f: (st: State) => State) => setHeld((cur) => (cur.view === view ? f(cur) : cur));

  return {
    selection: s.selection,
    spells: preferredSpells ?? defaultSpells,
    preferredSpells,
    spellImportPreference: preferredSpells ?? (s.explicitView === view ? defaultSpells : undefined),
    remembered: s.remembered,
    isCustom,
    onRuneChange(selection) {
      update((st) => ({ ...st, lastEdited: view, selection }));
      if (s.remembered) save(selection, preferredSpells);
    },
    onSpellsChange(pair) {
      const chosen = pair ? keepSmiteForJungle(pair, position) : undefined;
      update((st) => ({ ...st, lastEdited: view, explicitView: view, chosen }));
      if (s.remembered && s.selection) save(s.selection, chosen);
    },
    toggleRemember() {
      if (!id || !s.selection) return;
      if (s.remembered) {
        clear();
        update((st) => ({ ...st, remembered: false }));
        trackEvent("champion.rune_override_cleared", { championId: id, role });
      } else {
        save(s.selection, preferredSpells);
        update((st) => ({ ...st, remembered: true }));
        trackEvent("champion.rune_override_saved", { championId: id, role });
      }
    },
    resetToDefault() {
      if (!id || !defaultSelection) return;
      const was = s.remembered;
      clear();
      update((st) => ({
        ...st,
        lastEdited: view,
        selection: defaultSelection,
        chosen: undefined,
        explicitView: view,
        remembered: false,
      }));
      if (was) trackEvent("champion.rune_override_cleared", { championId: id, role });
    },
  };
}
