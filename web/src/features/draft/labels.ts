// How the panels write roles and deltas.
import { opponentRoleOptions } from "../../gamedata/vocabulary";

/** A draft role's label ("Top" … "Support"); any other id unchanged. */
export function roleLabel(role: string | undefined | null): string {
  if (!role) return "";
  return opponentRoleOptions.find((o) => o.id === role && o.id !== "all")?.label ?? role;
}

export const lowerRoleLabel = (role: string | undefined | null) => roleLabel(role).toLowerCase();

const shownDelta = (delta: number | null | undefined): number | null =>
  delta === null || delta === undefined || !Number.isFinite(delta) ? null : Number(delta.toFixed(1));

/**
 * The sign of a delta as it is written: -0.04 reads "0.0" and is neither
 * above nor below (null for none).
 */
export function deltaSign(delta: number | null | undefined): -1 | 0 | 1 | null {
  const shown = shownDelta(delta);
  return shown === null ? null : shown > 0 ? 1 : shown < 0 ? -1 : 0;
}

/** "—" for none; else signed with one decimal ("+1.5", "0.0", "-0.3"). */
export function formatDelta(delta: number | null | undefined): string {
  const shown = shownDelta(delta);
  if (shown === null) return "—";
  return shown > 0 ? `+${shown.toFixed(1)}` : shown < 0 ? shown.toFixed(1) : "0.0";
}

/** Digit grouping in the user's locale. */
export const grouped = (n: number) => n.toLocaleString();
