// The tier list screen and the query the draft analysis shares with it.
export { TIER_LIST_STALE_MS, tierListQuery } from "./tierListQuery";
