// The rune, summoner-spell and item lookups: one cached query each, turned
// into a map once per fetch so every icon view finds its entry at once.
import { queryOptions, replaceEqualDeep, useQuery } from "@tanstack/react-query";
import { invoke } from "../bridge";
import type { ItemDetails, ItemInfo, RuneInfo, SummonerSpellInfo } from "./types";

/** The catalogues change with the game version, at most once an hour. */
export const CATALOGUE_STALE_MS = 3_600_000;

export type Lookup<T> = ReadonlyMap<number, T>;

function listOf(value: unknown, cmd: string): Record<string, unknown>[] {
  if (!Array.isArray(value)) throw new Error(`${cmd} answered no list`);
  return value.filter((v): v is Record<string, unknown> => v !== null && typeof v === "object");
}

// In list order, so a later entry with the same key replaces an earlier one.
function lookupBy<T>(entries: T[], keyOf: (entry: T) => number | null): Lookup<T> {
  const map = new Map<number, T>();
  for (const e of entries) {
    const k = keyOf(e);
    if (k !== null) map.set(k, e);
  }
  return map;
}

/**
 * The query cache's structural sharing for a lookup (it shares plain objects
 * and arrays, not maps): a refetch with equal entries keeps the lookup it
 * had, so no icon view draws again; otherwise each unchanged entry is kept.
 */
export function shareLookup(old: unknown, next: unknown): unknown {
  if (!(old instanceof Map) || !(next instanceof Map)) return next;
  let same = old.size === next.size;
  const shared = new Map();
  for (const [k, v] of next) {
    const kept = old.has(k) ? replaceEqualDeep(old.get(k), v) : v;
    if (kept !== old.get(k)) same = false;
    shared.set(k, kept);
  }
  return same ? old : shared;
}

const integerOrNull = (v: unknown): number | null => (typeof v === "number" && Number.isInteger(v) ? v : null);

/** The number written in a summoner spell's `key`, or null when it holds none. */
export function spellNumber(key: unknown): number | null {
  return typeof key === "string" && /^\d+$/.test(key) ? Number(key) : null;
}

export function toItemDetails(item: ItemInfo): ItemDetails {
  return {
    id: item.id,
    name: item.name,
    description: item.description,
    plaintext: item.plaintext,
    goldTotal: item.gold_total,
    goldBase: item.gold_base,
    goldSell: item.gold_sell,
    purchasable: item.purchasable,
  };
}

export const runesQuery = queryOptions({
  queryKey: ["runes"] as const,
  queryFn: async (): Promise<Lookup<RuneInfo>> => {
    const list = listOf(await invoke("dd_get_runes"), "dd_get_runes") as unknown as RuneInfo[];
    return lookupBy(list, (r) => integerOrNull(r.id));
  },
  staleTime: CATALOGUE_STALE_MS,
  structuralSharing: shareLookup,
});

export const summonerSpellsQuery = queryOptions({
  queryKey: ["summonerSpells"] as const,
  queryFn: async (): Promise<Lookup<SummonerSpellInfo>> => {
    const list = listOf(await invoke("dd_get_summoner_spells"), "dd_get_summoner_spells") as unknown as SummonerSpellInfo[];
    return lookupBy(list, (s) => spellNumber(s.key));
  },
  staleTime: CATALOGUE_STALE_MS,
  structuralSharing: shareLookup,
});

export const itemsQuery = queryOptions({
  queryKey: ["items"] as const,
  queryFn: async (): Promise<Lookup<ItemDetails>> => {
    const list = listOf(await invoke("dd_get_items"), "dd_get_items") as unknown as ItemInfo[];
    return lookupBy(list.map(toItemDetails), (i) => integerOrNull(i.id));
  },
  staleTime: CATALOGUE_STALE_MS,
  structuralSharing: shareLookup,
});

/** Runes and rune trees by id; undefined while loading or after a failure. */
export function useRunes(): Lookup<RuneInfo> | undefined {
  return useQuery(runesQuery).data;
}

/** Summoner spells by their numeric key; undefined while loading or after a failure. */
export function useSummonerSpells(): Lookup<SummonerSpellInfo> | undefined {
  return useQuery(summonerSpellsQuery).data;
}

/** Items by id; undefined while loading or after a failure. */
export function useItems(): Lookup<ItemDetails> | undefined {
  return useQuery(itemsQuery).data;
}
