// The player's own champions for a role, from their last 50 matches. The
// player comes from the account sync's League-client queries, and only from
// results of the current connection: after a reconnect with another account
// the last player's pool is neither fetched nor shown.
import { useInfiniteQuery, useQuery, useQueryClient, type InfiniteData } from "@tanstack/react-query";
import { useEffect, useMemo } from "react";
import type { MatchDto } from "../../bridge/types";
import { useLcuConnected, useLcuConnectedSince } from "../../state";
import { lcuCurrentSummonerQuery, lcuPlatformIdQuery } from "../../stores/accountSync";
import { matchPagesQuery } from "../profile";
import { championPoolFromMatches, type ChampionPoolEntry, type DraftRole } from "./rules";

export const POOL_PAGES = 5;
export const POOL_STALE_MS = 600_000;
export const POOL_KEEP_MS = 1_800_000;

type Pages = InfiniteData<MatchDto[], number>;

/** The first five pages of a paged match list. */
const firstPages = (data: Pages): Pages => ({ pages: data.pages.slice(0, POOL_PAGES), pageParams: data.pageParams.slice(0, POOL_PAGES) });

export function useChampionPool(role: DraftRole | undefined): ChampionPoolEntry[] {
  const connected = useLcuConnected();
  const since = useLcuConnectedSince();
  const client = useQueryClient();
  const summoner = useQuery(lcuCurrentSummonerQuery(connected));
  const platform = useQuery(lcuPlatformIdQuery(connected));
  const puuidNow = connected && summoner.data && summoner.dataUpdatedAt >= since ? summoner.data.puuid : undefined;
  const platformNow = connected && platform.data && platform.dataUpdatedAt >= since ? platform.data : undefined;
  const puuid = typeof puuidNow === "string" && puuidNow !== "" ? puuidNow : undefined;
  const region = typeof platformNow === "string" && platformNow !== "" ? platformNow : undefined;

  const base = matchPagesQuery(region ?? "", puuid ?? "", undefined, "champion-pool");
  const profileKey = matchPagesQuery(region ?? "", puuid ?? "", undefined).queryKey;
  const pages = useInfiniteQuery({
    ...base,
    staleTime: POOL_STALE_MS,
    gcTime: POOL_KEEP_MS,
    retry: false,
    enabled: connected && role !== undefined && region !== undefined && puuid !== undefined,
    // The profile's list of the same player, when it is at hand: its pages
    // and their fetch time, so freshness is judged from when they came.
    initialData: () => {
      const seen = client.getQueryData<Pages>(profileKey);
      return seen && seen.pages.length > 0 ? firstPages(seen) : undefined;
    },
    initialDataUpdatedAt: () => client.getQueryState(profileKey)?.dataUpdatedAt,
  });

  const loaded = pages.data?.pages.length ?? 0;
  const { hasNextPage, isFetching, isFetchNextPageError, isError, fetchNextPage } = pages;
  useEffect(() => {
    if (loaded > 0 && loaded < POOL_PAGES && hasNextPage && !isFetching && !isFetchNextPageError && !isError) void fetchNextPage();
  }, [loaded, hasNextPage, isFetching, isFetchNextPageError, isError, fetchNextPage]);

  const data = pages.data;
  const show = connected && puuid !== undefined && region !== undefined;
  return useMemo(() => {
    if (!show || !data) return [];
    const matches = data.pages.slice(0, POOL_PAGES).flat().slice(0, POOL_PAGES * 10);
    return championPoolFromMatches(matches, puuid, role);
  }, [show, data, puuid, role]);
}
