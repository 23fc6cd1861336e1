export { sanitizeDescription, type SanitizedHtml, type TranslationTable } from "./sanitize";
export {
  DEFAULT_STAT_STYLE,
  itemDescriptionBody,
  itemKeywordClasses,
  itemStatStyles,
  parseItemStats,
  statStyleFor,
  type ItemStatLine,
  type StatStyle,
  type StatStyleRow,
} from "./items";
export { statShardIcon, statShardIcons, statShardNames, statShardTexts } from "./statShards";
export {
  CATALOGUE_STALE_MS,
  itemsQuery,
  runesQuery,
  spellNumber,
  summonerSpellsQuery,
  toItemDetails,
  useItems,
  useRunes,
  useSummonerSpells,
  type Lookup,
} from "./catalogues";
export type { ItemDetails, ItemInfo, RuneInfo, SummonerSpellInfo } from "./types";
export { CHAMPION_LIST_KEY, championListFrom, championListQuery, useChampionList } from "./championList";
