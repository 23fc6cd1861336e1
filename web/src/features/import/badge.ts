// What the import badge shows for the two targets' statuses.
import type { ImportStatus } from "./rules";

export type BadgeTone = "idle" | "pending" | "ok" | "warn" | "error";
export type BadgeIcon = "spinner" | "check" | "warning" | "import";

export interface BadgeView {
  tone: BadgeTone;
  label: string;
  icon: BadgeIcon;
  lines: string[];
}

function statusText(s: ImportStatus): string {
  switch (s.kind) {
    case "idle":
      return "Not imported.";
    case "pending":
      return "Importing…";
    case "ok":
      return "Imported.";
    case "error":
      return `Import failed. ${s.message}`;
    case "no-free-slot":
      return "Free a rune page slot in the League client, then retry.";
    case "needs-flash":
      return "Choose your preferred spells here, or set Flash in the client to import the recommended pair.";
  }
}

export function badgeView(runes: ImportStatus, spells: ImportStatus, automatic: boolean): BadgeView {
  const any = (k: ImportStatus["kind"]) => runes.kind === k || spells.kind === k;
  const bothOk = runes.kind === "ok" && spells.kind === "ok";
  let tone: BadgeTone;
  let label: string;
  if (any("pending")) [tone, label] = ["pending", "Importing"];
  else if (any("error")) [tone, label] = ["error", automatic ? "Import failed" : "Retry import"];
  else if (runes.kind === "no-free-slot") [tone, label] = ["warn", "No free rune page"];
  else if (spells.kind === "needs-flash") [tone, label] = ["warn", "Choose spells"];
  else if (bothOk) [tone, label] = ["ok", "Imported"];
  else if (automatic && any("ok")) [tone, label] = ["idle", "Partly imported"];
  else [tone, label] = ["idle", automatic ? "Not imported" : "Import"];
  const icon: BadgeIcon = tone === "pending" ? "spinner" : bothOk ? "check" : tone === "warn" || tone === "error" ? "warning" : "import";
  const lines = [`Runes: ${statusText(runes)}`, `Summoner spells: ${statusText(spells)}`];
  if (!automatic && bothOk) lines.push("Click to re-import both.");
  return { tone, label, icon, lines };
}
