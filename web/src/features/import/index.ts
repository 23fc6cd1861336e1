// The automatic rune and spell import of champion select.
export { ImportStatusBadge } from "./ImportStatusBadge";
export { badgeView, type BadgeView } from "./badge";
export { AUTO_IMPORT_QUIET_MS, useAutoImport, type AutoImport, type ImportTrigger } from "./useAutoImport";
export {
  canApplyImport,
  classifyImportError,
  ImportQueue,
  importRunePage,
  runesKey,
  spellsKey,
  type ImportStatus,
  type ImportTask,
} from "./rules";
