// The champion page and the build pieces the champion-select page and the
// draft analysis reuse.
export { ChampionPage } from "./ChampionPage";
export {
  AbilityIcon,
  ChampionBuildPanel,
  ImportButton,
  SpellsAndSkillOrder,
  type ChampionBuildPanelProps,
  type ImportButtonState,
} from "./ChampionBuildPanel";
export {
  ChampionHeader,
  ChampionMatchups,
  ChampionStatsRow,
  ChampionSummary,
  CollapsibleSection,
  ItemBuildCard,
  ItemChoiceSlot,
  ItemRow,
  MatchupList,
  useLockInCollapse,
} from "./BuildParts";
export { championAbilitiesQuery, championBuildQuery, NO_BUILD_DATA, runeTreesQuery, useChampionAbilities, useRuneTrees } from "./queries";
export { importSpellPair, NO_SPELL_DATA, type SpellImportResult } from "./importSpellPair";
export { RuneEditor, RUNES_UNAVAILABLE } from "./RuneEditor";
export { SummonerSpellPicker } from "./SummonerSpellPicker";
export { CustomSetupBadge, SaveSetupToggle } from "./SetupControls";
export { TooltipCard } from "./TooltipCard";
export { overrideKey, useBuildSelection, useRuneOverride, type BuildSelection } from "./useBuildSelection";
export * from "./rules";
