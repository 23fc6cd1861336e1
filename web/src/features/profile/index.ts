// The home and player profile screens, and the paged match query the draft
// analysis builds its champion pool on.
export { MATCH_PAGE_SIZE, MATCH_PAGES_STALE_MS, joinMatchPages, matchPageArgs, matchPagesQuery, nextMatchPageStart } from "./matchPagesQuery";
export { HomePage } from "./HomePage";
export { SummonerProfilePage, queueFilterOptions } from "./SummonerProfilePage";
export { ProfileHeader, RankedFlexCard, RankedSoloCard } from "./ProfileCards";
export { MatchCard, MatchCardSkeleton, ParticipantLink } from "./MatchCard";
export { useQueues, queuesQuery, type QueueEntry } from "./useQueues";
export {
  csPerMinuteText,
  formatDuration,
  formatTierRank,
  formatTimeAgo,
  kdaText,
  matchSeconds,
  profilePath,
  tierColors,
  winRatePercent,
} from "./format";
