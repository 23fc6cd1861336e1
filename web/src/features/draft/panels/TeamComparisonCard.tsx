// Both teams' composition scores, damage mixes and the draft estimate.
import type { ChampionListEntry } from "../../../bridge/types";
import { ChampionIconView } from "../../../components/icons";
import { MotionContainer, MotionItem, MotionList } from "../../../components/motion";
import { roleLabel } from "../labels";
import type { DamageMix, DraftPick, TeamComparison, TeamSide } from "../rules";
import { Tip } from "./pieces";

const SCORE_TIP =
  "Composition score: meta strength, normalized matchups, and damage mix. A heuristic rating out of 100, not a win probability.";

/** `settled`: the first replies are in; before, what is missing is not said yet, and the bar keeps its place. */
export function DamageMixBar({ damage, settled = true }: { damage: DamageMix; settled?: boolean }) {
  const p = damage.percentages;
  if (!p && !settled) {
    return (
      <div className="flex flex-col gap-1">
        <div aria-hidden className="flex h-2 w-full overflow-hidden rounded-full bg-[var(--muted)]" />
        <p aria-hidden className="invisible flex gap-3 text-caption">
          <span>Physical</span>
        </p>
      </div>
    );
  }
  if (!p) return <p className="text-xs text-[var(--muted-foreground)]">Damage data unavailable.</p>;
  const parts: [string, number, string][] = [
    ["Physical", p.physical, "var(--damage-physical)"],
    ["Magic", p.magic, "var(--damage-magic)"],
    ["True", p.true, "var(--damage-true)"],
  ];
  return (
    <div className="flex flex-col gap-1">
      <div role="img" aria-label="Damage breakdown" className="flex h-2 w-full overflow-hidden rounded-full bg-[var(--muted)]">
        {parts.map(([label, share, colour]) => (
          <span
            key={label}
            data-damage={label.toLowerCase()}
            className="h-full motion-safe:transition-[width] motion-safe:duration-300"
            style={{ width: `${share}%`, background: colour }}
          />
        ))}
      </div>
      <p className="flex gap-3 text-caption text-[var(--muted-foreground)]">
        {parts.map(([label, share]) => (
          <span key={label}>
            {label} {Math.round(share)}%
          </span>
        ))}
      </p>
      {settled && damage.covered < damage.picked && (
        <p className="text-caption text-[var(--muted-foreground)]">
          Damage data for {damage.covered}/{damage.picked} shown picks.
        </p>
      )}
    </div>
  );
}

export function TeamSummary({
  title,
  picks,
  side,
  champions,
  settled,
}: {
  title: string;
  picks: readonly DraftPick[];
  side: TeamSide;
  champions: ReadonlyMap<number, ChampionListEntry>;
  settled: boolean;
}) {
  const empty = Math.max(0, 5 - picks.length);
  return (
    <section aria-label={title} className="glass-control flex flex-1 flex-col gap-2 rounded-lg p-3">
      <div className="flex items-baseline justify-between gap-2">
        <h4 className="text-sm font-semibold">{title}</h4>
        <Tip text={SCORE_TIP}>
          <span className="text-sm" data-score>
            <span className="font-semibold">{side.score === null ? "—" : `${side.score}/100`}</span> composition
          </span>
        </Tip>
      </div>
      <div className="flex items-center gap-1.5">
        <MotionList keys={picks.map((p) => p.cellId)} className="flex items-center gap-1.5">
          {picks.map((p) => {
            const name = champions.get(p.championId)?.name ?? "Champion";
            return (
              <MotionItem key={p.cellId} motionKey={p.cellId}>
                <Tip text={`${name} · ${p.lane ? roleLabel(p.lane) : "Unknown role"}`}>
                  <ChampionIconView championId={p.championId} name={name} size={32} />
                </Tip>
              </MotionItem>
            );
          })}
        </MotionList>
        {Array.from({ length: empty }, (_, i) => (
          <span key={i} role="img" aria-label="Unrevealed pick" className="size-8 rounded-full border border-dashed border-[var(--border)]" />
        ))}
      </div>
      <p className="text-caption text-[var(--muted-foreground)]">{picks.length}/5 picks</p>
      <DamageMixBar damage={side.damage} settled={settled} />
      {settled && side.metaCovered < picks.length && (
        <p className="text-caption text-[var(--muted-foreground)]">
          Meta data for {side.metaCovered}/{picks.length} shown picks.
        </p>
      )}
    </section>
  );
}

export function TeamComparisonCard({
  allies,
  enemies,
  champions,
  comparison,
  includesHover,
  settled = true,
}: {
  allies: readonly DraftPick[];
  enemies: readonly DraftPick[];
  champions: ReadonlyMap<number, ChampionListEntry>;
  comparison: TeamComparison;
  includesHover: boolean;
  /**
   * Whether a pick without meta data is said so. Not while the first
   * replies are on their way, which bring most of it: the note would come
   * and go, moving what lies below.
   */
  settled?: boolean;
}) {
  if (allies.length === 0 && enemies.length === 0) return null;
  const e = comparison.estimate;
  return (
    <section aria-label="Team matchup" className="glass-card @container rounded-xl p-4">
      <MotionContainer>
        <div className="flex flex-col gap-3">
          <div className="flex items-center gap-2">
            <h3 className="text-sm font-semibold">Team matchup</h3>
            {includesHover && <span className="rounded-full bg-[var(--muted)] px-2 text-caption">Includes your hover</span>}
          </div>
          <p className="text-xs text-[var(--muted-foreground)]">
            How the current picks on both teams compare in strength and damage. This analysis updates with your selection.
          </p>
          <div className="flex flex-col gap-2 @[480px]:flex-row">
            <TeamSummary title="Your team" picks={allies} side={comparison.ours} champions={champions} settled={settled} />
            <TeamSummary title="Enemy team" picks={enemies} side={comparison.theirs} champions={champions} settled={settled} />
          </div>
          <p className="flex flex-wrap gap-2 text-sm">
            <span className="font-semibold">Draft estimate</span>
            <span data-estimate>
              {e !== null
                ? `Your team ${e}% · Enemy ${100 - e}%`
                : comparison.complete
                  ? "Not enough matchup data yet."
                  : "Complete both drafts to estimate."}
            </span>
          </p>
          <p className="text-caption text-[var(--muted-foreground)]">
            Heuristic estimate, not a validated win probability. {Math.round(comparison.matchupCoverage * 100)}% of weighted champion
            pairings have data.
          </p>
          <details className="text-caption text-[var(--muted-foreground)]">
            <summary className="cursor-pointer">How this is estimated</summary>
            <p className="mt-1">
              A matchup is your champion in a specific role facing an enemy champion in their role. Team matchup combines these pairings
              across both drafts. Composition scores combine current meta strength, role-specific matchups, and damage mix. Damage shares
              use observed average damage to champions, weighted by each pick’s damage output. Missing data stays unknown. Unknown roles are
              estimated from champion role popularity.
            </p>
            <p className="mt-1">
              The draft estimate requires ten picks, meta data for all picks, and at least 60% matchup coverage. It uses normalized win rates
              and matchup effects with small samples reduced in influence. It does not model player skill, coordination, items, runes, or
              every champion synergy.
            </p>
          </details>
        </div>
      </MotionContainer>
    </section>
  );
}
