// The player's own champions for a role, from their last 50 matches. The
// player comes from the account sync's League-client queries, and only from
// results of the current connection: after a reconnect with another account
// the last player's pool is neither fetched nor shown.
import { useQuery, useQueryClient, type InfiniteData } from "@tanstack/react-query";
import { useMemo } from "react";
import { invoke } from "../../bridge";
import type { MatchDto } from "../../bridge/types";
import { useLcuConnected, useLcuConnectedSince } from "../../state";
import { lcuCurrentSummonerQuery, lcuPlatformIdQuery } from "../../stores/accountSync";
import { MATCH_PAGE_SIZE, matchPageArgs, matchPagesQuery, nextMatchPageStart } from "../profile";
import { championPoolFromMatches, type ChampionPoolEntry, type DraftRole } from "./rules";

export const POOL_PAGES = 5;
export const POOL_STALE_MS = 600_000;
export const POOL_KEEP_MS = 1_800_000;

type Pages = InfiniteData<MatchDto[], number>;

/** The first five pages of a paged match list. */
const firstPages = (data: Pages): Pages => ({ pages: data.pages.slice(0, POOL_PAGES), pageParams: data.pageParams.slice(0, POOL_PAGES) });

/**
 * The five pages asked at once, as the profile's list would have them one
 * after another: the pages up to the first that is not full, and up to the
 * first that failed (none at all when the first failed).
 */
async function poolPages(region: string, puuid: string): Promise<Pages> {
  const starts = Array.from({ length: POOL_PAGES }, (_, i) => i * MATCH_PAGE_SIZE);
  const replies = await Promise.allSettled(starts.map((start) => invoke("api_get_matches_by_puuid", matchPageArgs(region, puuid, undefined, start))));
  const out: Pages = { pages: [], pageParams: [] };
  for (const [i, reply] of replies.entries()) {
    if (reply.status === "rejected") {
      if (i === 0) throw reply.reason;
      break;
    }
    out.pages.push(reply.value);
    out.pageParams.push(starts[i]);
    if (nextMatchPageStart(reply.value, starts[i]) === undefined) break;
  }
  return out;
}

/**
 * `wanted` is false while nothing shows the pool (the suggestions folded
 * away after lock-in): what was fetched stays, nothing more is asked.
 */
export function useChampionPool(role: DraftRole | undefined, wanted = true): ChampionPoolEntry[] {
  const connected = useLcuConnected();
  const since = useLcuConnectedSince();
  const client = useQueryClient();
  const summoner = useQuery(lcuCurrentSummonerQuery(connected));
  const platform = useQuery(lcuPlatformIdQuery(connected));
  const puuidNow = connected && summoner.data && summoner.dataUpdatedAt >= since ? summoner.data.puuid : undefined;
  const platformNow = connected && platform.data && platform.dataUpdatedAt >= since ? platform.data : undefined;
  const puuid = typeof puuidNow === "string" && puuidNow !== "" ? puuidNow : undefined;
  const region = typeof platformNow === "string" && platformNow !== "" ? platformNow : undefined;

  const key = matchPagesQuery(region ?? "", puuid ?? "", undefined, "champion-pool").queryKey;
  const profileKey = matchPagesQuery(region ?? "", puuid ?? "", undefined).queryKey;
  const pages = useQuery({
    queryKey: key,
    queryFn: () => poolPages(region ?? "", puuid ?? ""),
    staleTime: POOL_STALE_MS,
    gcTime: POOL_KEEP_MS,
    retry: false,
    enabled: wanted && connected && role !== undefined && region !== undefined && puuid !== undefined,
    // The profile's list of the same player, when it is at hand: its pages
    // and their fetch time, so freshness is judged from when they came.
    // Only when it holds every page the pool reads (or the player has no
    // more): the rest would otherwise be asked one after another.
    initialData: () => {
      const seen = client.getQueryData<Pages>(profileKey);
      if (!seen || seen.pages.length === 0) return undefined;
      const last = seen.pages.length - 1;
      const complete = seen.pages.length >= POOL_PAGES || nextMatchPageStart(seen.pages[last], seen.pageParams[last]) === undefined;
      return complete ? firstPages(seen) : undefined;
    },
    initialDataUpdatedAt: () => client.getQueryState(profileKey)?.dataUpdatedAt,
  });

  const data = pages.data;
  const show = connected && puuid !== undefined && region !== undefined;
  return useMemo(() => {
    if (!show || !data) return [];
    const matches = data.pages.slice(0, POOL_PAGES).flat().slice(0, POOL_PAGES * 10);
    return championPoolFromMatches(matches, puuid, role);
  }, [show, data, puuid, role]);
}
