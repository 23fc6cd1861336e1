// The bridge module: the page's one door to the program. Nothing else in the
// page knows how calls and events travel.
export type { EventHandler, Json, Transport } from "./transport";
export { createShellTransport } from "./transport";
export { invoke, listen, setTransport } from "./core";
export type { ArgList, CommandArgs, CommandName, CommandResult, Commands } from "./commands";
export { appVersion, openStore, windowControls, type StoreHandle } from "./plugins";
export type * from "./types";

/**
 * The text a screen shows for a failure: the error's message when it has
 * one, else the value as text, else the fallback.
 */
export function errorMessage(err: unknown, fallback = "Unknown error"): string {
  if (err && typeof err === "object" && "message" in err) {
    const m = (err as { message: unknown }).message;
    if (typeof m === "string" && m !== "") return m;
  }
  if (typeof err === "string" && err !== "") return err;
  if (err !== null && err !== undefined && typeof err !== "object") return String(err);
  return fallback;
}

/** The address under which the page may show a local file of the allowed scope. */
export function assetUrl(path: string): string {
  return "asset://localhost/" + encodeURIComponent(path);
}
