// The texts and figures of the profile screens: time since a game, its
// length, ranked standings, and a player's per-game figures.
import type { MatchDto, MatchParticipant } from "../../bridge/types";

/** "42s ago" up to "13mo ago"; a stamp after `now` (a clock running behind the relay's) reads "0s ago". */
export function formatTimeAgo(timestamp: number, now: number = Date.now()): string {
  if (!Number.isFinite(timestamp) || !Number.isFinite(now)) return "";
  const s = Math.max(0, Math.floor((now - timestamp) / 1000));
  if (s < 60) return `${s}s ago`;
  const m = Math.floor(s / 60);
  if (m < 60) return `${m}m ago`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h ago`;
  const d = Math.floor(h / 24);
  if (d < 30) return `${d}d ago`;
  return `${Math.floor(d / 30)}mo ago`;
}

/** "30m 5s", or "30m" on the minute. */
export function formatDuration(seconds: number): string {
  const total = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  const m = Math.floor(total / 60);
  const r = total % 60;
  return r > 0 ? `${m}m ${r}s` : `${m}m`;
}

const APEX = new Set(["MASTER", "GRANDMASTER", "CHALLENGER"]);

/** "GOLD II"; the apex tiers have no division and stand alone, as sent. */
export function formatTierRank(tier: string, rank: string): string {
  return APEX.has(tier.toUpperCase()) ? tier : `${tier} ${rank}`;
}

/** Whole percent, halves up; 0 without games. */
export function winRatePercent(wins: number, losses: number): number {
  const games = wins + losses;
  if (!(games > 0)) return 0;
  return Math.floor((wins / games) * 100 + 0.5);
}

export function kdaText(kills: number, deaths: number, assists: number): string {
  if (deaths === 0) return "Perfect";
  return `${((kills + assists) / deaths).toFixed(1)} KDA`;
}

/** Only lane minions count; a game of no length gives 0.0 rather than a division by zero. */
export function csPerMinuteText(totalMinionsKilled: number, seconds: number): string {
  const perMinute = seconds > 0 ? totalMinionsKilled / (seconds / 60) : 0;
  return `${(Number.isFinite(perMinute) ? perMinute : 0).toFixed(1)} CS/min`;
}

/**
 * A game's length in whole seconds. Matches recorded before the relay's
 * records carried an end time (patch 11.20) give `gameDuration` in
 * milliseconds.
 */
export function matchSeconds(info: Pick<MatchDto["info"], "gameDuration" | "gameEndTimestamp">): number {
  const d = Number(info.gameDuration);
  if (!Number.isFinite(d) || d < 0) return 0;
  return info.gameEndTimestamp == null ? Math.floor(d / 1000) : Math.floor(d);
}

/** "5v5 Ranked Solo games" → "Ranked Solo". */
export function shortenQueueDescription(description: string | null | undefined): string | undefined {
  if (typeof description !== "string") return undefined;
  return description.replace(/ games$/i, "").replace(/^5v5 /i, "");
}

const TIER_COLORS: Readonly<Record<string, string>> = {
  IRON: "oklch(70.9% 0.01 56.259)",
  BRONZE: "oklch(55.5% 0.163 48.998)",
  SILVER: "oklch(70.4% 0.04 256.788)",
  GOLD: "oklch(79.5% 0.184 86.047)",
  PLATINUM: "oklch(77.7% 0.152 181.912)",
  EMERALD: "oklch(69.6% 0.17 162.48)",
  DIAMOND: "oklch(70.7% 0.165 254.624)",
  MASTER: "oklch(62.7% 0.265 303.9)",
  GRANDMASTER: "oklch(63.7% 0.237 25.331)",
  CHALLENGER: "oklch(86.5% 0.127 207.078)",
};

/** A tier's text and bar colour, by the tier exactly as sent; the muted colour for anything else. */
export function tierColors(tier: string | null | undefined): string {
  return tier && Object.hasOwn(TIER_COLORS, tier) ? TIER_COLORS[tier] : "var(--muted-foreground)";
}

import { profilePath } from "../../components/paths";

export { profilePath };

/**
 * Where a participant's link leads, or null when it has no Riot ID (older
 * matches): a path with an empty segment matches no route.
 */
export function participantPath(region: string, p: Pick<MatchParticipant, "riotIdGameName" | "riotIdTagline">): string | null {
  const name = p.riotIdGameName;
  const tag = p.riotIdTagline;
  if (typeof name !== "string" || name === "" || typeof tag !== "string" || tag === "") return null;
  return profilePath(region, name, tag);
}

/** The name shown for a participant: the Riot ID's game name, else the old summoner name. */
export function participantName(p: Pick<MatchParticipant, "riotIdGameName" | "summonerName">): string {
  if (typeof p.riotIdGameName === "string" && p.riotIdGameName !== "") return p.riotIdGameName;
  return typeof p.summonerName === "string" ? p.summonerName : "";
}
