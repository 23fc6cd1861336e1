// The outcome of both imports in one badge; with automatic import off, the import button.
import { ArrowRightToLine, Check, LoaderCircle, TriangleAlert } from "lucide-react";
import { TooltipFrame } from "../../components/DescriptionTooltip";
import { badgeView, type BadgeIcon, type BadgeTone } from "./badge";
import type { ImportStatus } from "./rules";

const ICONS: Record<BadgeIcon, typeof Check> = { spinner: LoaderCircle, check: Check, warning: TriangleAlert, import: ArrowRightToLine };

const toneClass = (tone: BadgeTone, automatic: boolean) =>
  ({
    idle: automatic ? "text-[var(--muted-foreground)]" : "text-[var(--primary)]",
    pending: "text-[var(--muted-foreground)]",
    ok: "text-[var(--emerald)]",
    warn: "text-[var(--amber)]",
    error: "text-[var(--destructive)]",
  })[tone];

export function ImportStatusBadge({
  status,
  automatic,
  onRunes,
  onSpells,
  disabled,
}: {
  status: { runes: ImportStatus; spells: ImportStatus };
  automatic: boolean;
  onRunes: () => void;
  onSpells: () => void;
  disabled?: boolean;
}) {
  const view = badgeView(status.runes, status.spells, automatic);
  const Icon = ICONS[view.icon];
  const pending = view.tone === "pending";
  const body = (
    <span key={view.label} className="inline-flex items-center gap-1.5 motion-safe:animate-in motion-safe:fade-in-0 motion-safe:duration-200">
      <Icon size={14} aria-hidden className={pending ? "animate-spin" : ""} />
      {view.label}
    </span>
  );
  const look = `inline-flex h-7 items-center rounded-full px-3 text-xs font-medium glass-control ${toneClass(view.tone, automatic)}`;
  const common = {
    "aria-label": `Runes and summoner spells: ${view.label}`,
    "aria-busy": pending || undefined,
    "data-import-badge": view.tone,
  };
  const tip = (
    <span className="flex flex-col gap-0.5" data-import-tooltip>
      {view.lines.map((l) => (
        <span key={l}>{l}</span>
      ))}
    </span>
  );
  if (automatic) {
    return (
      <TooltipFrame content={tip}>
        <span role="status" className={look} {...common}>
          {body}
        </span>
      </TooltipFrame>
    );
  }
  const bothOk = status.runes.kind === "ok" && status.spells.kind === "ok";
  return (
    <TooltipFrame content={tip}>
      <button
        type="button"
        className={`${look} disabled:opacity-50`}
        disabled={disabled || pending}
        onClick={() => {
          if (bothOk || status.runes.kind !== "ok") onRunes();
          if (bothOk || status.spells.kind !== "ok") onSpells();
        }}
        {...common}
      >
        {body}
      </button>
    </TooltipFrame>
  );
}
