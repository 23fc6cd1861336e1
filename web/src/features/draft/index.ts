// The draft analysis of champion select: its rules, its queries and its panels.
export { BansStrip } from "./panels/BansStrip";
export { DraftAnalysisSection, type DraftAnalysisSectionProps } from "./panels/DraftAnalysisSection";
export { PickSuggestionsPanel } from "./panels/PickSuggestionsPanel";
export { TeamComparisonCard, TeamSummary, DamageMixBar } from "./panels/TeamComparisonCard";
export { DraftItemsPanel, RecommendedItemsView, type RenderBuild } from "./panels/DraftItemsPanel";
export { draftDerivations, useDraftAnalysis, type DraftAnalysis } from "./useDraftAnalysis";
export { useChampionPool } from "./useChampionPool";
export { acquireScraperSlot, scraperLoad } from "./limiter";
export { championStatsQuery, championSynergyQuery, opponentBuildQuery } from "./queries";
export { formatDelta, roleLabel } from "./labels";
export * from "./rules";
