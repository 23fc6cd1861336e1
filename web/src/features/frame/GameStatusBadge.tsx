// Where the League client's match stands: a link to champion select while a
// match is on, else a plain muted "Not in game".
import { Link } from "react-router";
import { useChampSelectValue } from "../../state";

const ACTIVE_LABELS: Readonly<Record<string, string>> = {
  ChampSelect: "Champ Select",
  GameStart: "Loading",
  InProgress: "In Game",
  Reconnect: "Reconnecting",
};

/** The badge of a snapshot phase: its label, and whether it links to champion select. */
export function gameStatus(phase: string): { label: string; active: boolean } {
  return Object.hasOwn(ACTIVE_LABELS, phase)
    ? { label: ACTIVE_LABELS[phase], active: true }
    : { label: "Not in game", active: false };
}

const BADGE = "inline-flex h-5 items-center gap-1.5 rounded-full px-2 text-caption font-medium whitespace-nowrap";

export function GameStatusBadge() {
  const phase = useChampSelectValue((s) => s.phase);
  const { label, active } = gameStatus(phase);
  const dot = <span aria-hidden className={`size-1.5 rounded-full ${active ? "bg-emerald" : "bg-muted-foreground/60"}`} />;
  if (!active) {
    return (
      <span data-game-status="idle" className={`${BADGE} text-muted-foreground`}>
        {dot}
        {label}
      </span>
    );
  }
  return (
    <Link
      to="/champ-select"
      aria-label={`Open ${label}`}
      data-game-status="active"
      className={`${BADGE} text-emerald outline-none transition-colors hover:bg-glass focus-visible:ring-[3px] focus-visible:ring-ring/30`}
    >
      {dot}
      {label}
    </Link>
  );
}
