// How the panels write roles and deltas.
import { opponentRoleOptions } from "../../lib/vocabulary";

/** A draft role's label ("Top" … "Support"); any other id unchanged. */
export function roleLabel(role: string | undefined | null): string {
  if (!role) return "";
  return opponentRoleOptions.find((o) => o.id === role && o.id !== "all")?.label ?? role;
}

export const lowerRoleLabel = (role: string | undefined | null) => roleLabel(role).toLowerCase();

/** "—" for none; else signed with one decimal ("+1.5", "0.0", "-0.3"). */
export function formatDelta(delta: number | null | undefined): string {
  if (delta === null || delta === undefined || !Number.isFinite(delta)) return "—";
  return (delta > 0 ? "+" : "") + delta.toFixed(1);
}

/** Digit grouping in the user's locale. */
export const grouped = (n: number) => n.toLocaleString();
