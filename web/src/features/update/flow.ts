// The update flow of one launch: the check (silent from the schedule, visible
// from the settings page), the announcement of a release, its installation
// and the detection of an upgrade since the last launch.
import { toast } from "sonner";
import { appVersion } from "../../bridge";
import { analyticsSettled, logError, trackEvent } from "../../analytics/analytics";
import { pageLifetime } from "../../state/pageLifetime";
import { settingsFile } from "../../stores/files";
import { checkUpdate, downloadAndInstall, restartProgram, type UpdateRecord } from "./updater";

/** The settings key that holds the version of the previous launch. */
export const LAST_LAUNCHED_KEY = "app.last_launched_version";
/** A check that has not ended by then fails, so its mark always clears. */
export const CHECK_LIMIT_MS = 45_000;

interface RunningCheck {
  /** Whether its outcome is shown: a visible caller that joins makes it so. */
  visible: boolean;
  done: Promise<void>;
}

interface FlowState {
  running: RunningCheck | null;
  lastAnnounced: string | null;
  upgradeDetection: Promise<void> | null;
}

const flowState = pageLifetime((): FlowState => ({ running: null, lastAnnounced: null, upgradeDetection: null }));

function messageOf(err: unknown): string {
  if (err instanceof Error) return err.message;
  return String(err);
}

function withinLimit<T>(work: Promise<T>): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("update check timed out")), CHECK_LIMIT_MS);
  });
  return Promise.race([work, limit]).finally(() => clearTimeout(timer));
}

export interface CheckOptions {
  /** The schedule's check: no toast for "no update" or a failure. */
  silent?: boolean;
}

/**
 * One update check; resolves when it and any announcement are done, and
 * never rejects.
 *
 * - Silent (the schedule): while another check runs it returns at once.
 * - Visible (the settings page's "Check"): while another check runs it joins
 *   that one and resolves when it ends, with that check's outcome shown as a
 *   visible one would show it: "You're on the latest version.", the
 *   "Update check failed" toast, or the announcement (nothing when the
 *   release was already announced in this launch). The joined check records
 *   its events once.
 */
export function checkForUpdates(options: CheckOptions = {}): Promise<void> {
  const state = flowState();
  const silent = options.silent ?? false;
  if (state.running) {
    if (silent) return Promise.resolve();
    state.running.visible = true;
    return state.running.done;
  }
  const running: RunningCheck = { visible: !silent, done: Promise.resolve() };
  state.running = running;
  running.done = (async () => {
    try {
      const update = await withinLimit(checkUpdate());
      const available = update !== null && update.available === true;
      trackEvent("update.check_completed", { available, version: update?.version ?? null });
      if (available) {
        await announceUpdate(update);
      } else if (running.visible) {
        toast.success("You're on the latest version.");
      }
    } catch (err) {
      const message = messageOf(err);
      trackEvent("update.failed", { stage: "check", message });
      if (running.visible) toast.error("Update check failed", { description: message });
      else console.warn("[updater] check failed", err);
    } finally {
      if (state.running === running) state.running = null;
    }
  })();
  return running.done;
}

/** Shows a release once per launch, with its "Install & restart" action. */
export async function announceUpdate(update: UpdateRecord): Promise<void> {
  const state = flowState();
  if (update.version === state.lastAnnounced) return;
  state.lastAnnounced = update.version;
  const notes = typeof update.body === "string" ? update.body.trim() : "";
  toast(`Update available — v${update.version}`, {
    id: `update-available-${update.version}`,
    description: notes !== "" ? notes : "A new version of QUILLMERE is ready.",
    duration: Infinity,
    closeButton: false,
    action: {
      label: "Install & restart",
      // The toast closes by itself once its action is pressed.
      onClick: () => void installUpdate(update),
    },
  });
}

/** Downloads, installs and restarts, each failure told in the same toast. */
export async function installUpdate(update: UpdateRecord): Promise<void> {
  const id = toast.loading(`Downloading v${update.version}…`, { duration: Infinity });
  let running = update.currentVersion;
  try {
    running = await appVersion();
  } catch {
    // The record's own running version stands in.
  }
  trackEvent("update.install_started", { from_version: running, to_version: update.version });
  try {
    await downloadAndInstall(update);
  } catch (err) {
    const message = messageOf(err);
    trackEvent("update.failed", { stage: "download", message });
    toast.error("Update failed", { id, description: message, duration: 4000 });
    return;
  }
  toast.success("Update installed — restarting.", { id, duration: 4000 });
  try {
    await restartProgram();
  } catch (err) {
    const message = messageOf(err);
    trackEvent("update.failed", { stage: "install", message });
    toast.error("Update failed", { id, description: message, duration: 4000 });
  }
}

/**
 * Once per launch: records "update.installed" when the running version
 * differs from the previous launch's, and stores the running one. The event
 * waits until analytics has started, so that it is not dropped.
 */
export function detectUpgrade(): Promise<void> {
  const state = flowState();
  state.upgradeDetection ??= (async () => {
    try {
      const store = await settingsFile();
      const running = await appVersion();
      const previous = await store.get<unknown>(LAST_LAUNCHED_KEY);
      const recording =
        typeof previous === "string" && previous !== running
          ? analyticsSettled().then(() => trackEvent("update.installed", { from_version: previous, to_version: running }))
          : Promise.resolve();
      try {
        if (previous !== running) {
          await store.set(LAST_LAUNCHED_KEY, running);
          await store.save();
        }
      } finally {
        await recording;
      }
    } catch (err) {
      logError("updater", "upgrade detection failed", { error: messageOf(err) });
    }
  })();
  return state.upgradeDetection;
}
