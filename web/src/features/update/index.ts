// Update prompts: the automatic checks started by the application root, and
// the one check the settings page runs on demand.
export { useUpdateChecker } from "./useUpdateChecker";
export { checkForUpdates, type CheckOptions } from "./flow";
