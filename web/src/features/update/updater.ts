// The shell's updater and process plug-ins, as the update flow calls them.
import { invokePlugin } from "../../bridge/core";

/** What the updater's check answers when a newer release is offered. */
export interface UpdateRecord {
  /** The handle that download-and-install takes. */
  rid: number;
  available: boolean;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
}

/** The updater's check, with no options at all; null when nothing newer is offered. */
export async function checkUpdate(): Promise<UpdateRecord | null> {
  const answer = await invokePlugin<UpdateRecord | null>("plugin:updater|check", {});
  if (answer === null || answer === undefined) return null;
  if (typeof answer !== "object" || typeof answer.version !== "string" || typeof answer.rid !== "number") {
    throw new Error("the updater answered an unreadable update record");
  }
  return answer;
}

/** Fetches, verifies and installs the release a check returned; no progress handler. */
export function downloadAndInstall(update: UpdateRecord): Promise<void> {
  return invokePlugin<null>("plugin:updater|download_and_install", { rid: update.rid }).then(() => undefined);
}

/** Starts the program anew; only comes back when that failed. */
export function restartProgram(): Promise<void> {
  return invokePlugin<null>("plugin:process|restart", {}).then(() => undefined);
}
