// The statistics the draft analysis asks for: the champion statistics of each
// pick, and the two limited queries (synergy of a teammate, items against one
// enemy) that go through the page's relay slots.
import { queryOptions } from "@tanstack/react-query";
import { invoke } from "../../bridge";
import { championBuildQuery } from "../champion";
import { acquireScraperSlot } from "./limiter";
import { isOpponentBuildFor, isSynergyFor, type OpponentBuildRequestOf, type SynergyRequestOf } from "./rules";

export const DRAFT_STALE_MS = 300_000;
export const NO_TEAMMATE_DATA = "No matching teammate data for this patch and role yet.";
export const NO_OPPONENT = "No opponent selected";
export const NO_TEAMMATE = "No teammate selected";

/**
 * A pick's champion statistics, ranked queue, under the filters: the champion
 * page's own query (one cache entry with the build of the player's pick),
 * asked only for a pick with a lane.
 */
export function championStatsQuery(slug: string | undefined, tier: string, region: string, lane: string | undefined) {
  return { ...championBuildQuery(slug, "ranked", tier, region, lane), enabled: slug !== undefined && lane !== undefined };
}

const throwIfAborted = (signal: AbortSignal) => {
  if (signal.aborted) throw signal.reason ?? new DOMException("Aborted", "AbortError");
};

/** Holds a relay slot from the grant until the command settles. */
async function limited<T>(signal: AbortSignal, run: () => Promise<T>): Promise<T> {
  const release = await acquireScraperSlot(signal);
  try {
    throwIfAborted(signal);
    const reply = await run();
    throwIfAborted(signal);
    return reply;
  } finally {
    release();
  }
}

export function opponentBuildKey(req: OpponentBuildRequestOf | undefined) {
  return [
    "opponent-build",
    req?.champion.id ?? 0,
    req?.opponent.id ?? 0,
    req?.lane ?? "",
    req?.opponentLane ?? "",
    req?.tier ?? "",
    "global",
    req?.patch ?? "",
  ] as const;
}

export function opponentBuildQuery(req: OpponentBuildRequestOf | undefined, enabled = true) {
  return queryOptions({
    queryKey: opponentBuildKey(req),
    queryFn: ({ signal }) => {
      if (!req) return Promise.reject(new Error(NO_OPPONENT));
      return limited(signal, async () => {
        const reply = await invoke("lolalytics_get_opponent_build", {
          request: {
            slug: req.champion.slug,
            opponent: req.opponent.slug,
            lane: req.lane,
            opponentLane: req.opponentLane,
            tier: req.tier,
            region: "global",
            patch: req.patch,
          },
        });
        // A reply for another pairing or patch is an answer without data
        // for this one, not a failure: the panel tells the two apart.
        return isOpponentBuildFor(reply, { ...req, region: "global" }) ? reply : null;
      });
    },
    staleTime: DRAFT_STALE_MS,
    retry: false,
    enabled: enabled && req !== undefined,
  });
}

export function championSynergyQuery(req: SynergyRequestOf | undefined) {
  return queryOptions({
    queryKey: ["champion-synergy", req?.champion.id ?? 0, req?.lane ?? "", req?.tier ?? "", req?.region ?? "", req?.patch ?? ""] as const,
    queryFn: ({ signal }) => {
      if (!req) return Promise.reject(new Error(NO_TEAMMATE));
      return limited(signal, async () => {
        const reply = await invoke("lolalytics_get_champion_synergy", {
          request: { slug: req.champion.slug, lane: req.lane, tier: req.tier, region: req.region, patch: req.patch },
        });
        if (!isSynergyFor(reply, req)) throw new Error(NO_TEAMMATE_DATA);
        return reply;
      });
    },
    staleTime: DRAFT_STALE_MS,
    retry: false,
    enabled: req !== undefined,
  });
}
