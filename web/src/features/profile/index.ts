// The home and player profile screens, and the paged match query the draft
// analysis builds its champion pool on.
export { MATCH_PAGE_SIZE, MATCH_PAGES_STALE_MS, joinMatchPages, matchPageArgs, matchPagesQuery, nextMatchPageStart } from "./matchPagesQuery";
