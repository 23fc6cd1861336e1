// What the search box makes of its text: the Riot ID typed, and the options
// it offers from the recent searches and the champion list.
import type { ChampionListEntry } from "../../bridge/types";
import type { RecentSearch } from "../../stores/recentSearches";

export interface ParsedSearch {
  /** The text without surrounding white space. */
  query: string;
  hasHash: boolean;
  /** Before the first "#", trimmed; the whole query without one. */
  gameName: string;
  /** After the first "#" (further "#" kept), trimmed; empty without one. */
  tagLine: string;
  /** Both parts are there: the text can be searched for. */
  valid: boolean;
}

export function parseSearch(text: string): ParsedSearch {
  const query = text.trim();
  const hash = query.indexOf("#");
  const hasHash = hash >= 0;
  const gameName = hasHash ? query.slice(0, hash).trim() : query;
  const tagLine = hasHash ? query.slice(hash + 1).trim() : "";
  return { query, hasHash, gameName, tagLine, valid: gameName !== "" && tagLine !== "" };
}

export const MAX_CHAMPION_OPTIONS = 5;

export interface SearchOptions {
  recents: RecentSearch[];
  champions: ChampionListEntry[];
  player: boolean;
  /** Recents first, then champions, then the player option. */
  count: number;
}

export function searchOptions(
  parsed: ParsedSearch,
  recents: readonly RecentSearch[],
  champions: readonly ChampionListEntry[] | undefined,
): SearchOptions {
  const name = parsed.gameName.toLowerCase();
  const championOptions =
    name === "" || parsed.hasHash || !champions
      ? []
      : champions.filter((c) => c.name.toLowerCase().includes(name)).slice(0, MAX_CHAMPION_OPTIONS);

  const q = parsed.query.toLowerCase();
  const recentOptions =
    q === ""
      ? [...recents]
      : recents.filter(
          (r) =>
            r.gameName.toLowerCase().includes(q) ||
            (q.includes("#") && `${r.gameName}#${r.tagLine}`.toLowerCase().includes(q)),
        );

  const player = parsed.query !== "";
  return {
    recents: recentOptions,
    champions: championOptions,
    player,
    count: recentOptions.length + championOptions.length + (player ? 1 : 0),
  };
}

export type ActiveOption =
  | { kind: "recent"; recent: RecentSearch }
  | { kind: "champion"; champion: ChampionListEntry }
  | { kind: "player" }
  | null;

/** The option at an index of the combined list. */
export function optionAt(options: SearchOptions, index: number): ActiveOption {
  const r = options.recents.length;
  const c = options.champions.length;
  if (index < 0) return null;
  if (index < r) return { kind: "recent", recent: options.recents[index] };
  if (index < r + c) return { kind: "champion", champion: options.champions[index - r] };
  if (index === r + c && options.player) return { kind: "player" };
  return null;
}

export { championPath, profilePath } from "../../components/paths";
