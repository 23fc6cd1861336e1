// Keeps the saved accounts in step with the player logged in to the League
// client: while it is connected, the current summoner and the platform id are
// asked for every 15 s and the account is saved and made current.
import { useQuery, useQueryClient, type QueryStatus } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import { invoke } from "../bridge/core";
import { useLcuConnected, useLcuConnectedSince } from "../state/lcuConnection";
import type { SummonerProfile } from "../bridge/types";
import { logError, type Properties } from "../analytics/analytics";
import { useSavedAccounts, type AccountInput, type SavedAccount } from "./savedAccounts";

export const LCU_CURRENT_SUMMONER_KEY = ["lcu-current-summoner"] as const;
export const LCU_PLATFORM_ID_KEY = ["lcu-platform-id"] as const;
export const ACCOUNT_REFRESH_MS = 10 * 60 * 1000;

// Both League-client queries: shared by every reader of the same key.
const lcuQuerySettings = (connected: boolean) => ({
  enabled: connected,
  retry: 5,
  retryDelay: (failures: number) => Math.min(1000 * (failures + 1), 5000),
  refetchInterval: connected ? 15_000 : (false as const),
});

export const lcuCurrentSummonerQuery = (connected: boolean) => ({
  queryKey: LCU_CURRENT_SUMMONER_KEY,
  queryFn: () => invoke("lcu_get_current_summoner"),
  ...lcuQuerySettings(connected),
});

export const lcuPlatformIdQuery = (connected: boolean) => ({
  queryKey: LCU_PLATFORM_ID_KEY,
  queryFn: () => invoke("lcu_get_platform_id"),
  ...lcuQuerySettings(connected),
});

export interface QueryView<T> {
  status: QueryStatus;
  data: T | undefined;
  error: unknown;
  /**
   * The data was fetched during the current connection: results held from an
   * earlier one may name another player.
   */
  fresh: boolean;
  /**
   * The query has finally failed during the current connection: a failure
   * held from an earlier one says nothing about this one.
   */
  failedNow: boolean;
}

export interface SyncInputs {
  connected: boolean;
  hydrated: boolean;
  summoner: QueryView<SummonerProfile>;
  platform: QueryView<string>;
  accounts: SavedAccount[];
  currentPuuid: string | null;
  now: number;
}

export interface SyncActions {
  report?: Properties;
  upsert?: AccountInput;
  setCurrent?: string;
}

const errorText = (e: unknown) => (e === null || e === undefined ? null : String(e));

/**
 * One run of the sync rule. `failureReported` is the mark of the current
 * connection; the caller sets it when a report comes back.
 */
export function accountSyncStep(inp: SyncInputs, failureReported: boolean): SyncActions {
  const out: SyncActions = {};
  if (!inp.connected || !inp.hydrated) return out;
  if (!failureReported && (inp.summoner.failedNow || inp.platform.failedNow)) {
    out.report = {
      lcu_connected: inp.connected,
      summonerStatus: inp.summoner.status,
      platformStatus: inp.platform.status,
      summonerError: errorText(inp.summoner.error),
      platformError: errorText(inp.platform.error),
    };
  }
  const s = inp.summoner.data;
  const platform = inp.platform.data;
  if (!inp.summoner.fresh || !inp.platform.fresh || !s || typeof s.puuid !== "string" || s.puuid === "") return out;
  if (typeof platform !== "string" || platform === "") return out;

  const next: AccountInput = {
    puuid: s.puuid,
    gameName: s.gameName,
    tagLine: s.tagLine,
    region: platform,
    profileIconId: s.profileIconId,
    summonerLevel: s.summonerLevel,
  };
  const saved = inp.accounts.find((a) => a.puuid === s.puuid);
  const unchanged =
    saved !== undefined &&
    saved.gameName === next.gameName &&
    saved.tagLine === next.tagLine &&
    saved.region === next.region &&
    saved.profileIconId === next.profileIconId &&
    saved.summonerLevel === next.summonerLevel &&
    inp.now - saved.lastSeenAt < ACCOUNT_REFRESH_MS;
  if (!unchanged) out.upsert = next;
  if (inp.currentPuuid !== s.puuid) out.setCurrent = s.puuid;
  return out;
}

interface QuerySeen<T> {
  status: QueryStatus;
  data: T | undefined;
  error: unknown;
  dataUpdatedAt: number;
  errorUpdatedAt: number;
}

// A query keeps its last result and its last failure while it is disabled,
// and a refetch leaves a held failure in place until it settles: only what
// came in since the flag turned true belongs to this connection.
const view = <T,>(q: QuerySeen<T>, since: number): QueryView<T> => ({
  status: q.status,
  data: q.data,
  error: q.error,
  fresh: q.data !== undefined && q.dataUpdatedAt >= since,
  failedNow: q.status === "error" && q.errorUpdatedAt >= since,
});

/** Run once for the page's life by the application root. */
export function useAccountSync(): void {
  const connected = useLcuConnected();
  const client = useQueryClient();
  const saved = useSavedAccounts();
  const summoner = useQuery(lcuCurrentSummonerQuery(connected));
  const platform = useQuery(lcuPlatformIdQuery(connected));
  // The current connection began when the flag turned true; the flag's store
  // keeps that time with the flag, so the freshness of the results is known
  // in the very drawing in which the flag turns true.
  const since = useLcuConnectedSince();
  // The start of the connection whose failure has been reported.
  const reportedFor = useRef<number | null>(null);
  const summonerView = view(summoner, since);
  const platformView = view(platform, since);

  useEffect(() => {
    if (!connected) return;
    // Not cancelling a fetch that the enabling itself has just started.
    for (const queryKey of [LCU_CURRENT_SUMMONER_KEY, LCU_PLATFORM_ID_KEY]) {
      void client.invalidateQueries({ queryKey }, { cancelRefetch: false });
    }
  }, [connected, client]);

  const { upsertAccount, setCurrent, accounts, currentPuuid, hydrated } = saved;
  useEffect(() => {
    const actions = accountSyncStep(
      {
        connected,
        hydrated,
        summoner: summonerView,
        platform: platformView,
        accounts,
        currentPuuid,
        now: Date.now(),
      },
      reportedFor.current === since,
    );
    if (actions.report) {
      reportedFor.current = since;
      logError("lcu", "account sync failed after retries", actions.report);
    }
    if (actions.upsert) void upsertAccount(actions.upsert);
    if (actions.setCurrent) void setCurrent(actions.setCurrent);
    // Every input of the rule; a refetch that brings the same data changes none.
    // The two views are read through their members below.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- listing the view objects would rerun the rule on every drawing
  }, [
    connected,
    since,
    hydrated,
    accounts,
    currentPuuid,
    summoner.status,
    summoner.data,
    summoner.error,
    summonerView.fresh,
    summonerView.failedNow,
    platform.status,
    platform.data,
    platform.error,
    platformView.fresh,
    platformView.failedNow,
    upsertAccount,
    setCurrent,
  ]);
}
