// The filter identifiers that the runtime itself checks or derives: the rank
// and region buckets stored in the settings, and the conversions of the
// champion-select snapshot. They are wire values: they travel unchanged to
// the statistics commands and into "settings.json".
import type { ChampSelectSnapshot } from "../bridge/types";

export const rankIds = [
  "all", "1trick", "challenger", "grandmaster", "master", "diamond", "emerald_plus",
  "emerald", "platinum", "gold", "silver", "bronze", "iron", "unranked",
] as const;
export type RankId = (typeof rankIds)[number];

export const regionIds = [
  "global", "na", "euw", "eune", "kr", "jp", "br", "lan", "las", "oce", "sg", "tr", "tw", "ru", "vn",
] as const;
export type RegionId = (typeof regionIds)[number];

export type LaneId = "all" | "top" | "jungle" | "middle" | "bottom" | "utility";
export type BuildMode = "ranked" | "aram" | "swift";

/** The League client's position word to a page lane id. */
export function clientPositionToLane(position: string | null | undefined): LaneId {
  const p = (position ?? "").toLowerCase();
  if (p === "support") return "utility";
  if (p === "top" || p === "jungle" || p === "middle" || p === "bottom" || p === "utility") return p;
  return "all";
}

/** The statistics queue of a snapshot; the ARAM test comes first. */
export function buildModeForSnapshot(s: Pick<ChampSelectSnapshot, "gameMode" | "queueId">): BuildMode {
  if (s.gameMode === "ARAM" || s.queueId === 450 || s.queueId === 720) return "aram";
  if (s.queueId === 480) return "swift";
  return "ranked";
}
