// The statistics relay's champion list, cached for an hour: the search box,
// champion select and the draft analysis look champions up in it.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { invoke } from "../bridge";
import type { ChampionListEntry } from "../bridge/types";

export const CHAMPION_LIST_KEY = ["champion-list"] as const;
export const CHAMPION_LIST_STALE_MS = 3_600_000;

const isEntry = (v: unknown): v is ChampionListEntry => {
  if (v === null || typeof v !== "object") return false;
  const e = v as Record<string, unknown>;
  return Number.isInteger(e.id) && typeof e.name === "string" && typeof e.slug === "string";
};

/**
 * The list of either reply shape: a list itself, or an object holding it as
 * `champions` (null there is an empty list); anything else is empty. Entries
 * without a numeric id and a text name and slug are left out: the search
 * matches every name and every choice builds a route from the slug.
 */
export function championListFrom(reply: unknown): ChampionListEntry[] {
  let list: unknown = reply;
  if (!Array.isArray(list)) {
    list = list !== null && typeof list === "object" ? (list as { champions?: unknown }).champions : undefined;
  }
  return Array.isArray(list) ? list.filter(isEntry) : [];
}

export const championListQuery = queryOptions({
  queryKey: CHAMPION_LIST_KEY,
  queryFn: async () => championListFrom(await invoke("lolalytics_list_champions")),
  staleTime: CHAMPION_LIST_STALE_MS,
});

/** The champion list, or undefined while it is loading (and after it failed). */
export function useChampionList(): ChampionListEntry[] | undefined {
  return useQuery(championListQuery).data;
}
