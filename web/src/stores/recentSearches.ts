// The players opened from the search box, newest first, at most eight.
import { useSyncExternalStore } from "react";
import type { StoreHandle } from "../bridge/plugins";
import { createStoreBinding } from "./binding";
import { pageLifetime } from "../state/pageLifetime";
import { settingsFile } from "./files";

export interface RecentSearch {
  gameName: string;
  tagLine: string;
  region: string;
  profileIconId: number;
  timestamp: number;
}

export const RECENT_SEARCHES_KEY = "recentSearches";
export const MAX_RECENT_SEARCHES = 8;

/** The same player: equal game names and equal tag lines, each lower-cased; the region does not count. */
export function samePlayer(a: Pick<RecentSearch, "gameName" | "tagLine">, b: Pick<RecentSearch, "gameName" | "tagLine">) {
  return a.gameName.toLowerCase() === b.gameName.toLowerCase() && a.tagLine.toLowerCase() === b.tagLine.toLowerCase();
}

export function addRecentSearch(list: RecentSearch[], entry: Omit<RecentSearch, "timestamp">, now: number): RecentSearch[] {
  const fresh: RecentSearch = { ...entry, timestamp: now };
  return [fresh, ...list.filter((e) => !samePlayer(e, entry))].slice(0, MAX_RECENT_SEARCHES);
}

export function removeRecentSearch(list: RecentSearch[], gameName: string, tagLine: string): RecentSearch[] {
  return list.filter((e) => !samePlayer(e, { gameName, tagLine }));
}

const isText = (v: unknown): v is string => typeof v === "string";
const isInt = (v: unknown): v is number => Number.isSafeInteger(v);

/** The stored list without entries a screen could not draw. */
export function acceptRecentSearches(stored: unknown): RecentSearch[] | undefined {
  if (!Array.isArray(stored)) return undefined;
  return stored
    .filter(
      (e): e is RecentSearch =>
        e !== null &&
        typeof e === "object" &&
        isText(e.gameName) &&
        isText(e.tagLine) &&
        isText(e.region) &&
        isInt(e.profileIconId) &&
        isInt(e.timestamp),
    )
    .slice(0, MAX_RECENT_SEARCHES);
}

export function createRecentSearches(store: () => Promise<StoreHandle>) {
  const binding = createStoreBinding<RecentSearch[]>({
    store: store(),
    key: RECENT_SEARCHES_KEY,
    initial: [],
    accept: acceptRecentSearches,
  });
  return {
    binding,
    addRecent: (entry: Omit<RecentSearch, "timestamp">) => binding.update((l) => addRecentSearch(l, entry, Date.now())),
    removeRecent: (gameName: string, tagLine: string) =>
      binding.update((l) => removeRecentSearch(l, gameName, tagLine)),
  };
}

export const recentSearches = pageLifetime(() => createRecentSearches(settingsFile));

export function useRecentSearches() {
  const r = recentSearches();
  const recents = useSyncExternalStore(r.binding.subscribe, r.binding.get);
  return { recents, addRecent: r.addRecent, removeRecent: r.removeRecent };
}
