// The rules of a rune and spell choice: how a build becomes a selection, how
// each click changes it under the game's rules, and which spell pair an
// import writes. No side effects here.
import type { ApplyRunePageArgs, ChampionBuild, RuneInfo, RuneTreeFull, SummonerSpellInfo } from "../../bridge/types";
import type { RuneSelection, SpellPair } from "../../stores/runeOverrides";
import type { BuildMode } from "../../gamedata/vocabulary";

export type { RuneSelection, SpellPair } from "../../stores/runeOverrides";

export const FLASH = 4;
export const SMITE = 11;

export type SpellSlot = "spell1Id" | "spell2Id";

export const shardRows = [
  { row: 0, key: "offense", ids: [5008, 5005, 5007] },
  { row: 1, key: "flex", ids: [5008, 5010, 5001] },
  { row: 2, key: "defense", ids: [5011, 5013, 5001] },
] as const;

const idOf = (v: { id?: unknown } | null | undefined): number => (typeof v?.id === "number" ? v.id : 0);
const idsOf = (list: unknown, n: number): number[] => {
  const arr = Array.isArray(list) ? (list as { id?: unknown }[]) : [];
  return Array.from({ length: n }, (_, i) => idOf(arr[i]));
};

/** The build's recommended page; missing rune fields give 0 in their place. */
export function selectionFromBuild(build: Partial<ChampionBuild> | null | undefined): RuneSelection {
  const p = build?.primaryRunes;
  const s = build?.secondaryRunes;
  const m = build?.statMods;
  return {
    primaryStyleId: idOf(p?.tree),
    keystone: idOf(p?.keystone),
    primaryRunes: idsOf(p?.runes, 3),
    subStyleId: idOf(s?.tree),
    secondaryRunes: idsOf(s?.runes, 2),
    shards: [idOf(m?.offense), idOf(m?.flex), idOf(m?.defense)],
  };
}

/** Keystone, the three primary runes, the two secondary runes, then the offense, flex and defense shards. */
export function selectionPerkIds(s: RuneSelection): number[] {
  return [s.keystone, ...s.primaryRunes.slice(0, 3), ...s.secondaryRunes.slice(0, 2), ...s.shards.slice(0, 3)];
}

/**
 * Whether a selection can be written as a rune page: a tree or perk of 0 is
 * a build without rune data, which the client would refuse or store broken.
 */
export function isWritableSelection(s: RuneSelection | null | undefined): s is RuneSelection {
  if (!s || !(s.primaryStyleId > 0) || !(s.subStyleId > 0)) return false;
  const perks = selectionPerkIds(s);
  return perks.length === 9 && perks.every((id) => Number.isInteger(id) && id > 0);
}

export const RUNE_PAGE_PREFIX = "QUILLMERE";

export function runePageArgs(s: RuneSelection, championName: string): ApplyRunePageArgs {
  return {
    name: `${RUNE_PAGE_PREFIX} — ${championName}`,
    primaryStyleId: s.primaryStyleId,
    subStyleId: s.subStyleId,
    selectedPerkIds: selectionPerkIds(s),
  };
}

const sameAt = (a: readonly number[], b: readonly number[], n: number) => {
  for (let i = 0; i < n; i++) if (a[i] !== b[i]) return false;
  return true;
};

export function sameSelection(a: RuneSelection, b: RuneSelection): boolean {
  return (
    a.primaryStyleId === b.primaryStyleId &&
    a.keystone === b.keystone &&
    a.subStyleId === b.subStyleId &&
    sameAt(a.primaryRunes, b.primaryRunes, 3) &&
    sameAt(a.secondaryRunes, b.secondaryRunes, 2) &&
    sameAt(a.shards, b.shards, 3)
  );
}

export function runeRowOf(tree: Pick<RuneTreeFull, "slots"> | null | undefined, runeId: number): number | undefined {
  const rows = tree?.slots ?? [];
  for (let r = 0; r < rows.length; r++) if (rows[r].some((x) => x.id === runeId)) return r;
  return undefined;
}

export function pickPrimaryRune(s: RuneSelection, tree: Pick<RuneTreeFull, "slots">, runeId: number): RuneSelection {
  const row = runeRowOf(tree, runeId);
  if (row === undefined) return s;
  if (row === 0) return { ...s, keystone: runeId };
  if (row > 3) return s;
  const primaryRunes = [...s.primaryRunes];
  primaryRunes[row - 1] = runeId;
  return { ...s, primaryRunes };
}

export function pickSecondaryRune(s: RuneSelection, tree: Pick<RuneTreeFull, "slots">, runeId: number): RuneSelection {
  const row = runeRowOf(tree, runeId);
  if (row === undefined || row === 0) return s;
  const [first, second] = s.secondaryRunes;
  if (runeRowOf(tree, first) === row) return { ...s, secondaryRunes: [runeId, second] };
  if (runeRowOf(tree, second) === row) return { ...s, secondaryRunes: [first, runeId] };
  return { ...s, secondaryRunes: [second, runeId] };
}

export function pickShard(s: RuneSelection, row: number, shardId: number): RuneSelection {
  if (row < 0 || row > 2) return s;
  const shards = [...s.shards];
  shards[row] = shardId;
  return { ...s, shards };
}

const firstOfRow = (tree: Pick<RuneTreeFull, "slots">, row: number): number => tree.slots[row]?.[0]?.id ?? 0;

export const defaultPrimaryRunes = (tree: Pick<RuneTreeFull, "slots">) => [1, 2, 3].map((r) => firstOfRow(tree, r));
export const defaultSecondaryRunes = (tree: Pick<RuneTreeFull, "slots">) => [1, 2].map((r) => firstOfRow(tree, r));

export function switchPrimaryTree(s: RuneSelection, tree: Pick<RuneTreeFull, "id" | "slots">): RuneSelection {
  if (tree.id === s.primaryStyleId) return s;
  const keystone = tree.slots[0]?.length ? tree.slots[0][0].id : s.keystone;
  return { ...s, primaryStyleId: tree.id, keystone, primaryRunes: defaultPrimaryRunes(tree) };
}

export function switchSecondaryTree(s: RuneSelection, tree: Pick<RuneTreeFull, "id" | "slots">): RuneSelection {
  if (tree.id === s.subStyleId) return s;
  return { ...s, subStyleId: tree.id, secondaryRunes: defaultSecondaryRunes(tree) };
}

export function recommendedSpells(build: Partial<ChampionBuild> | null | undefined): SpellPair | undefined {
  const spells = build?.summonerSpells?.[0]?.spells;
  if (!Array.isArray(spells) || spells.length < 2) return undefined;
  const [a, b] = spells;
  if (typeof a?.id !== "number" || typeof b?.id !== "number") return undefined;
  return { spell1Id: a.id, spell2Id: b.id };
}

const other = (slot: SpellSlot): SpellSlot => (slot === "spell1Id" ? "spell2Id" : "spell1Id");

export function keepSmiteForJungle(pair: SpellPair, position: string | null | undefined, kept?: SpellSlot): SpellPair {
  if (position !== "jungle" || pair.spell1Id === SMITE || pair.spell2Id === SMITE) return pair;
  const keep: SpellSlot = kept ?? (pair.spell2Id === FLASH ? "spell2Id" : "spell1Id");
  return { ...pair, [other(keep)]: SMITE };
}

export function chooseSpell(pair: SpellPair, slot: SpellSlot, spellId: number, position: string | null | undefined): SpellPair {
  if (pair[slot] === spellId) return keepSmiteForJungle(pair, position, slot);
  const o = other(slot);
  const next = { ...pair, [slot]: spellId };
  if (pair[o] === spellId) next[o] = pair[slot];
  return keepSmiteForJungle(next, position, slot);
}

export type SpellMode = "ARAM" | "SWIFTPLAY" | string;

export function spellModeFor(buildMode: BuildMode | string, gameMode?: string | null): SpellMode {
  if (buildMode === "aram") return "ARAM";
  if (buildMode === "swift") return "SWIFTPLAY";
  return gameMode ? gameMode : "CLASSIC";
}

const collator = new Intl.Collator(undefined, { sensitivity: "base" });

export function spellOptionsFor(spells: Iterable<SummonerSpellInfo> | undefined, mode: SpellMode): SummonerSpellInfo[] {
  return [...(spells ?? [])]
    .filter((s) => Array.isArray(s.modes) && s.modes.includes(mode) && !s.id.includes("Placeholder"))
    .sort((a, b) => collator.compare(a.name, b.name));
}

export interface SpellImportPlan extends SpellPair {
  changed: boolean;
  needsFlash: boolean;
}

const differs = (a: SpellPair, b: SpellPair) => a.spell1Id !== b.spell1Id || a.spell2Id !== b.spell2Id;

export function planSpellImport(
  base: SpellPair,
  current: SpellPair,
  position: string,
  preferred?: SpellPair | null,
): SpellImportPlan {
  if (preferred) {
    const plan = keepSmiteForJungle(preferred, position);
    return { ...plan, changed: differs(plan, current), needsFlash: false };
  }
  const flashFirst = current.spell1Id === FLASH;
  if (!flashFirst && current.spell2Id !== FLASH) {
    if (position === "jungle") {
      const plan = keepSmiteForJungle(current, "jungle");
      return { ...plan, changed: differs(plan, current), needsFlash: false };
    }
    return { ...current, changed: false, needsFlash: true };
  }
  const otherSpell = position === "jungle" ? SMITE : base.spell1Id === FLASH ? base.spell2Id : base.spell1Id;
  const plan = flashFirst ? { spell1Id: FLASH, spell2Id: otherSpell } : { spell1Id: otherSpell, spell2Id: FLASH };
  return { ...plan, changed: differs(plan, current), needsFlash: false };
}

/** The rune with its tree, by id, in a list of full trees. */
export function findRune(trees: readonly RuneTreeFull[] | undefined, id: number): { rune: RuneInfo; tree: RuneTreeFull } | undefined {
  for (const tree of trees ?? []) for (const row of tree.slots) for (const rune of row) if (rune.id === id) return { rune, tree };
  return undefined;
}
