// The tier list screen and the query the draft analysis shares with it.
export { TIER_LIST_STALE_MS, tierListQuery } from "./tierListQuery";
export { TierListPage } from "./TierListPage";
export { SignedDelta, SortableHeader } from "./cells";
export { firstDirection, nextSort, visibleRows, type SortDirection, type SortKey } from "./visibleRows";
