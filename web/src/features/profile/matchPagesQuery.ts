// A player's matches, ten at a time: the profile's endless list, and the
// champion pool of the draft analysis under a key of its own.
import { infiniteQueryOptions, type InfiniteData } from "@tanstack/react-query";
import { invoke } from "../../bridge";
import type { MatchDto } from "../../bridge/types";

export const MATCH_PAGE_SIZE = 10;
export const MATCH_PAGES_STALE_MS = 120_000;

/** The next page starts 10 further on, and exists only after a full page. */
export function nextMatchPageStart(lastPage: readonly unknown[], lastStart: number): number | undefined {
  return lastPage.length === MATCH_PAGE_SIZE ? lastStart + MATCH_PAGE_SIZE : undefined;
}

/** The arguments of one page; `queue` undefined (all queues) leaves the member out. */
export function matchPageArgs(region: string, puuid: string, queue: number | undefined, start: number) {
  const args = { region, puuid, start, count: MATCH_PAGE_SIZE };
  return queue === undefined ? args : { ...args, queue };
}

/**
 * `keySuffix` gives a caller its own cache entry over the same requests (the
 * champion pool keeps its pages longer than the profile).
 */
export function matchPagesQuery(region: string, puuid: string, queue: number | undefined, keySuffix?: string) {
  const key = ["matches", region, puuid, queue ?? null] as (string | number | null)[];
  if (keySuffix !== undefined) key.push(keySuffix);
  return infiniteQueryOptions({
    queryKey: key,
    queryFn: ({ pageParam }) => invoke("api_get_matches_by_puuid", matchPageArgs(region, puuid, queue, pageParam)),
    initialPageParam: 0,
    getNextPageParam: (lastPage: MatchDto[], _pages, lastStart: number) => nextMatchPageStart(lastPage, lastStart),
    staleTime: MATCH_PAGES_STALE_MS,
    enabled: region !== "" && puuid !== "",
  });
}

/**
 * The pages joined in order. A game that ends while the user scrolls shifts
 * the relay's window by one, so the next page can repeat the last match of
 * the one before: a match id already listed is left out.
 */
export function joinMatchPages(data: InfiniteData<MatchDto[]> | undefined): MatchDto[] {
  const seen = new Set<string>();
  const out: MatchDto[] = [];
  for (const page of data?.pages ?? []) {
    for (const match of page) {
      const id = match?.metadata?.matchId;
      if (typeof id === "string") {
        if (seen.has(id)) continue;
        seen.add(id);
      }
      out.push(match);
    }
  }
  return out;
}
