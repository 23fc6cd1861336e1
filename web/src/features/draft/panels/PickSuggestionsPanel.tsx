// Up to eight suggested champions for the player's role; a click hovers the
// champion in the League client.
import { Star } from "lucide-react";
import { useState } from "react";
import { errorMessage, invoke } from "../../../bridge";
import type { ChampSelectSnapshot } from "../../../bridge/types";
import { laneIcons, LaneToggle } from "../../../components/filters";
import { ChampionIconView } from "../../../components/icons";
import { MotionContainer, MotionItem, MotionList } from "../../../components/motion";
import type { LaneId } from "../../../gamedata/vocabulary";
import { currentChampionId } from "../../../state";
import { deltaSign, formatDelta, lowerRoleLabel, roleLabel } from "../labels";
import type { PickSuggestion } from "../rules";
import type { DraftAnalysis } from "../useDraftAnalysis";
import { CollapsibleSection } from "../../champion";
import { Skeleton, Spinner, Tip } from "./pieces";

function subtitle(a: DraftAnalysis): string {
  if (!a.role) return "Select your role above to see suggested picks.";
  const mates = a.teammates.length > 0;
  const foes = a.enemies.length > 0;
  const what = mates && foes
    ? "Team synergy and enemy counters"
    : mates
      ? "Fit for your team"
      : foes
        ? "Against the revealed enemy team"
        : "Best meta picks before the draft reveals";
  return `${roleLabel(a.role)} · ${what}`;
}

// A delta written "0.0" is neither good nor bad news.
const deltaTone = (d: number | null) => {
  const sign = deltaSign(d);
  return sign === 1 ? "text-[var(--emerald)]" : sign === -1 ? "text-[var(--amber)]" : "text-[var(--muted-foreground)]";
};

function tooltipOf(s: PickSuggestion): string {
  const meta = s.metaWinRate === null ? "unknown" : `${s.metaWinRate.toFixed(1)}% normalized WR`;
  return (
    `Meta: ${meta}. Teammate synergy: ${formatDelta(s.synergyDelta)} (${s.synergies}/${s.teammates} teammates). ` +
    `Enemy matchups: ${formatDelta(s.matchupDelta)} (${s.matchups}/${s.opponents} enemies). ` +
    "Deltas are sample-adjusted percentage points above expectation; the score is a ranking, not a win probability."
  );
}

export function PickSuggestionsPanel({
  snapshot,
  analysis,
  open,
  onOpenChange,
  position,
  onPositionChange,
}: {
  snapshot: ChampSelectSnapshot;
  analysis: DraftAnalysis;
  /** Unfolded; folded by itself at lock-in (`useLockInCollapse`). */
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Without a role, the panel offers the page's lane toggle (bound to the position in use). */
  position?: string;
  onPositionChange?: (lane: LaneId) => void;
}) {
  const [busy, setBusy] = useState<number | null>(null);
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const mine = currentChampionId(snapshot);
  const role = analysis.role;

  const hover = async (championId: number) => {
    if (running || !snapshot.canHoverChampion) return;
    setRunning(true);
    setBusy(championId);
    setFailure(null);
    try {
      await invoke("lcu_hover_champion", { championId });
    } catch (err) {
      setFailure(errorMessage(err));
    } finally {
      setRunning(false);
      setBusy(null);
    }
  };

  const RoleIcon = role ? laneIcons[role] : undefined;
  const list = analysis.suggestions;
  let body;
  if (!role) body = null;
  else if (list.length > 0) {
    body = (
      <div className="@container">
        <MotionList keys={list.map((s) => s.champion.id)} className="grid grid-cols-4 gap-2 @[560px]:grid-cols-8">
          {list.map((s) => {
            const pool = s.played;
            const score = Math.round(s.score);
            const label =
              `Hover ${s.champion.name}: draft score ${score} out of 100` +
              (pool ? `; in your champion pool, ${pool.games} recent ${lowerRoleLabel(role)} games` : "");
            const pressed = s.champion.id === mine;
            return (
              <MotionItem key={s.champion.id} motionKey={s.champion.id} className="flex">
                <Tip text={tooltipOf(s)} className="flex h-full w-full">
                  <button
                    type="button"
                    aria-label={label}
                    aria-pressed={pressed}
                    aria-busy={busy === s.champion.id || undefined}
                    disabled={!snapshot.canHoverChampion}
                    data-suggestion={s.champion.id}
                    data-unavailable={running || undefined}
                    onClick={() => void hover(s.champion.id)}
                    className={
                      "glass-control flex h-full w-full flex-col items-center gap-1 rounded-lg p-2 text-center text-xs outline-none " +
                      "focus-visible:ring-[3px] focus-visible:ring-ring/30 disabled:cursor-not-allowed disabled:opacity-60 " +
                      (pressed ? "ring-2 ring-[var(--primary)] " : "") +
                      (running ? "opacity-70 " : "") +
                      (busy === s.champion.id ? "motion-safe:animate-pulse" : "")
                    }
                  >
                    <span className="relative">
                      <ChampionIconView championId={s.champion.id} name={s.champion.name} size={44} />
                      {RoleIcon && (
                        <span className="absolute -right-1 -bottom-1 rounded-full bg-[var(--background)] p-0.5">
                          <RoleIcon role="img" aria-hidden={false} aria-label={roleLabel(role)} className="size-3" />
                        </span>
                      )}
                      {pool && (
                        <span className="absolute -top-1 -right-1">
                          <Tip text={`${pool.games} recent games in ${lowerRoleLabel(role)}`}>
                            <span role="img" aria-label="In your champion pool" className="inline-flex rounded-full bg-[var(--amber)] p-0.5 text-[var(--background)]">
                              <Star size={10} aria-hidden />
                            </span>
                          </Tip>
                        </span>
                      )}
                    </span>
                    <span className="w-full truncate font-medium">{s.champion.name}</span>
                    <span>{score} score</span>
                    {s.teammates > 0 && <span className={deltaTone(s.synergyDelta)}>Team {formatDelta(s.synergyDelta)}</span>}
                    {s.opponents > 0 && <span className={deltaTone(s.matchupDelta)}>Enemy {formatDelta(s.matchupDelta)}</span>}
                    {s.teammates === 0 && s.opponents === 0 && <span className="text-[var(--muted-foreground)]">Meta only</span>}
                    {pool && <span className="text-[var(--muted-foreground)]">You: {pool.games} games</span>}
                  </button>
                </Tip>
              </MotionItem>
            );
          })}
        </MotionList>
      </div>
    );
  } else if (analysis.loading) body = <Skeleton label="Loading pick suggestions" />;
  else {
    body = (
      <p className="text-sm text-[var(--muted-foreground)]">
        {Array.isArray(snapshot.pickableChampionIds) && snapshot.pickableChampionIds.length === 0
          ? "No champions are currently available to select."
          : "No recommendations available for these filters."}
      </p>
    );
  }

  return (
    <section aria-label="Pick suggestions" className="glass-card rounded-xl p-4">
    <CollapsibleSection
      title={
        <span className="inline-flex items-center gap-2">
          Pick suggestions
          {analysis.fetching && <Spinner label="Updating draft recommendations" />}
        </span>
      }
      label="Pick suggestions"
      open={open}
      onOpenChange={onOpenChange}
    >
      <MotionContainer>
        <div className="flex flex-col gap-3 pt-2">
          <div className="flex flex-wrap items-center gap-2">
            <p className="text-xs text-[var(--muted-foreground)]" data-subtitle>
              {subtitle(analysis)}
            </p>
            {!role && onPositionChange && <LaneToggle value={position ?? "all"} onChange={onPositionChange} />}
          </div>
          {body}
          {failure !== null && (
            <p role="alert" className="text-sm text-[var(--destructive)]">
              Couldn’t select champion: {failure}
            </p>
          )}
          {role && list.length > 0 && (
            <p className="text-caption text-[var(--muted-foreground)]">
              Scores balance meta strength, teammate synergy and enemy matchups; familiar champions get a small preference.{" "}
              {snapshot.pickLockedIn ? "Your champion is locked in." : "Select a champion to hover it in the client."}
            </p>
          )}
        </div>
      </MotionContainer>
    </CollapsibleSection>
    </section>
  );
}
