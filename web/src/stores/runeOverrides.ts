// The runes and spells remembered for one champion in one role. The screens'
// rules for them (when to save, clear and apply) build on these.
import { useSyncExternalStore } from "react";
import type { StoreHandle } from "../bridge/plugins";
import type { BuildMode } from "../gamedata/vocabulary";
import { createStoreBinding } from "./binding";
import { pageLifetime } from "../state/pageLifetime";
import { settingsFile } from "./files";

export interface RuneSelection {
  primaryStyleId: number;
  keystone: number;
  primaryRunes: number[];
  subStyleId: number;
  secondaryRunes: number[];
  /** offense, flex, defense */
  shards: number[];
}

export interface SpellPair {
  spell1Id: number;
  spell2Id: number;
}

export interface RuneOverrideEntry {
  selection: RuneSelection;
  spells?: SpellPair;
  savedAt: number;
}

export type RuneOverrides = Record<string, RuneOverrideEntry>;

export const RUNE_OVERRIDES_KEY = "runeOverrides";

/** The role part of an override key: the statistics lane of a ranked build, else the build mode. */
export function overrideRole(mode: BuildMode, statsLane: string | null | undefined): string {
  return mode === "ranked" ? (statsLane ?? "") : mode;
}

/** "266:top", "266:aram", "266:" (ranked, no lane known). */
export function runeOverrideKey(championId: number, mode: BuildMode, statsLane?: string | null): string {
  return `${Math.trunc(championId)}:${overrideRole(mode, statsLane)}`;
}

const isInt = (v: unknown): v is number => Number.isSafeInteger(v);
const ints = (v: unknown, n: number) => Array.isArray(v) && v.length === n && v.every(isInt);

export function isRuneSelection(v: unknown): v is RuneSelection {
  if (v === null || typeof v !== "object") return false;
  const s = v as Record<string, unknown>;
  return (
    isInt(s.primaryStyleId) &&
    isInt(s.keystone) &&
    ints(s.primaryRunes, 3) &&
    isInt(s.subStyleId) &&
    ints(s.secondaryRunes, 2) &&
    ints(s.shards, 3)
  );
}

const isSpellPair = (v: unknown): v is SpellPair =>
  v !== null && typeof v === "object" && isInt((v as SpellPair).spell1Id) && isInt((v as SpellPair).spell2Id);

/** The stored object without entries a screen could not use. */
export function acceptRuneOverrides(stored: unknown): RuneOverrides | undefined {
  if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return undefined;
  const out: RuneOverrides = {};
  for (const [k, e] of Object.entries(stored as Record<string, unknown>)) {
    if (k === "__proto__" || e === null || typeof e !== "object") continue;
    const entry = e as Record<string, unknown>;
    if (!isRuneSelection(entry.selection) || !isInt(entry.savedAt)) continue;
    if (entry.spells !== undefined && !isSpellPair(entry.spells)) continue;
    out[k] = entry as unknown as RuneOverrideEntry;
  }
  return out;
}

export function createRuneOverrides(store: () => Promise<StoreHandle>) {
  const binding = createStoreBinding<RuneOverrides>({
    store: store(),
    key: RUNE_OVERRIDES_KEY,
    initial: {},
    accept: acceptRuneOverrides,
  });
  return {
    binding,
    /** The key's entry becomes this one whole, saved now. */
    save(key: string, selection: RuneSelection, spells?: SpellPair) {
      const entry: RuneOverrideEntry = spells ? { selection, spells, savedAt: Date.now() } : { selection, savedAt: Date.now() };
      return binding.update((all) => ({ ...all, [key]: entry }));
    },
    /** Removes the key; nothing is written when it is absent. */
    clear(key: string) {
      return binding.update((all) => {
        if (!Object.hasOwn(all, key)) return all;
        const next = { ...all };
        delete next[key];
        return next;
      });
    },
  };
}

export const runeOverrides = pageLifetime(() => createRuneOverrides(settingsFile));

/** Every remembered override, redrawn on each change. */
export function useRuneOverrides(): RuneOverrides {
  const r = runeOverrides();
  return useSyncExternalStore(r.binding.subscribe, r.binding.get);
}
