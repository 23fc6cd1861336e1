// Page-wide state fed by the bridge's events: one value per program fact,
// shared by every screen that shows it.
export {
  IDLE_SNAPSHOT,
  champSelectStore,
  currentChampionId,
  isInChampSelect,
  isInMatch,
  snapshotBuildMode,
  snapshotPosition,
  snapshotsEqual,
  useChampSelect,
  useChampSelectValue,
  useIsInMatch,
} from "./champSelect";
export { lcuConnection, useLcuConnected, useLcuConnectedSince } from "./lcuConnection";
