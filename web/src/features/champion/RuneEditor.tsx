// The build's rune page, editable under the game's rules when `onChange` is given.
import { TriangleAlert } from "lucide-react";
import { errorMessage } from "../../bridge";
import type { ChampionBuild, RuneInfo, RuneTreeFull } from "../../bridge/types";
import { TooltipFrame } from "../../components/DescriptionTooltip";
import { RuneIconView, StatShardIconView } from "../../components/icons";
import { RetryButton, useRetryAction } from "../../components/retry";
import { trackEvent } from "../../analytics/analytics";
import { statShardNames, statShardTexts } from "../../gamedata";
import { useRuneTrees } from "./queries";
import {
  pickPrimaryRune,
  pickSecondaryRune,
  pickShard,
  selectionFromBuild,
  shardRows,
  switchPrimaryTree,
  switchSecondaryTree,
  type RuneSelection,
} from "./rules";
import { TooltipCard } from "./TooltipCard";

export const RUNES_UNAVAILABLE = "Runes data unavailable for this role.";

/** Why Import waits while the rune trees are not there to show what it would write; none once they are. */
export function runesNotShownReason(trees: { data?: unknown; isError: boolean }): string | undefined {
  if (trees.data !== undefined) return undefined;
  return trees.isError ? "Import needs the rune trees, which couldn't be loaded." : "Loading runes…";
}

const DIM = "opacity-30 grayscale";

function Choice({
  on,
  label,
  onPick,
  children,
  tooltip,
  marker,
}: {
  on: boolean;
  label: string;
  onPick?: () => void;
  children: React.ReactNode;
  tooltip: React.ReactNode;
  marker: Record<string, string | number>;
}) {
  const look = `inline-flex rounded-full transition-[opacity,filter] ${on ? "" : DIM}`;
  const body = onPick ? (
    <button type="button" aria-label={label} aria-pressed={on} onClick={onPick} className={`${look} outline-none focus-visible:ring-2 focus-visible:ring-ring/40`} {...marker}>
      {children}
    </button>
  ) : (
    <span className={look} {...marker} data-selected={on}>
      {children}
    </span>
  );
  return <TooltipFrame content={tooltip}>{body}</TooltipFrame>;
}

function runeTooltip(rune: RuneInfo, tree: RuneTreeFull) {
  return (
    <TooltipCard
      icon={<RuneIconView runeId={rune.id} size={32} />}
      title={rune.name}
      subtitle={tree.name}
      description={rune.longDesc || rune.shortDesc}
    />
  );
}

function TreeChooser({
  trees,
  current,
  onPick,
  slot,
}: {
  trees: RuneTreeFull[];
  current: number;
  onPick?: (tree: RuneTreeFull) => void;
  slot: "primary" | "secondary";
}) {
  return (
    <div className="flex items-center gap-1.5" data-tree-chooser={slot}>
      {trees.map((t) => (
        <Choice key={t.id} on={t.id === current} label={t.name} onPick={onPick && (() => onPick(t))} tooltip={t.name} marker={{ "data-tree": t.id }}>
          <RuneIconView runeId={t.id} size={20} />
        </Choice>
      ))}
    </div>
  );
}

export function RuneEditor({
  data,
  selection,
  onChange,
}: {
  data: ChampionBuild;
  selection?: RuneSelection;
  onChange?: (s: RuneSelection) => void;
}) {
  const treesQuery = useRuneTrees();
  const retry = useRetryAction("rune-trees", () => treesQuery.refetch());
  const trees = treesQuery.data;
  if (!trees) {
    if (!treesQuery.isError) return null;
    return (
      <div data-rune-editor="failed" className="flex flex-col items-center gap-2 py-6 text-center text-sm">
        <TriangleAlert size={24} aria-hidden className="text-[var(--destructive)]" />
        <p className="font-medium">Couldn't load rune trees</p>
        <p className="text-[var(--muted-foreground)] [overflow-wrap:anywhere]">{errorMessage(treesQuery.error)}</p>
        <RetryButton pending={retry.pending} onRetry={() => retry.run()} label="Retry rune trees" />
      </div>
    );
  }
  const s = selection ?? selectionFromBuild(data);
  if (!s.primaryStyleId || !s.subStyleId) {
    return <p className="py-6 text-center text-sm text-[var(--muted-foreground)]">{RUNES_UNAVAILABLE}</p>;
  }
  const championId = data.champion?.id ?? 0;
  const primary = trees.find((t) => t.id === s.primaryStyleId);
  const secondary = trees.find((t) => t.id === s.subStyleId);
  const editable = !!onChange;
  const apply = (next: RuneSelection) => onChange?.(next);

  const pickTree = (slot: "primary" | "secondary") => (tree: RuneTreeFull) => {
    const from = slot === "primary" ? s.primaryStyleId : s.subStyleId;
    trackEvent("champion.tree_switched", { championId, slot, from, to: tree.id });
    apply(slot === "primary" ? switchPrimaryTree(s, tree) : switchSecondaryTree(s, tree));
  };

  return (
    <div data-rune-editor className="grid grid-cols-1 gap-6 sm:grid-cols-2">
      <div className="flex flex-col gap-3">
        <h4 className="text-xs font-semibold tracking-wide text-[var(--muted-foreground)] uppercase">Primary</h4>
        <TreeChooser trees={trees.filter((t) => t.id !== s.subStyleId)} current={s.primaryStyleId} onPick={editable ? pickTree("primary") : undefined} slot="primary" />
        {primary?.slots.map((row, r) => (
          <div key={r} className={`flex items-center ${r === 0 ? "gap-0" : "gap-2"}`} data-rune-row={r}>
            {row.map((rune) => {
              const on = r === 0 ? rune.id === s.keystone : s.primaryRunes.includes(rune.id);
              return (
                <Choice
                  key={rune.id}
                  on={on}
                  label={rune.name}
                  tooltip={runeTooltip(rune, primary)}
                  marker={{ "data-rune": rune.id }}
                  onPick={
                    editable
                      ? () => {
                          trackEvent("champion.rune_picked", { championId, slot: "primary", runeId: rune.id });
                          apply(pickPrimaryRune(s, primary, rune.id));
                        }
                      : undefined
                  }
                >
                  <RuneIconView runeId={rune.id} size={r === 0 ? 56 : 40} />
                </Choice>
              );
            })}
          </div>
        ))}
      </div>
      <div className="flex flex-col gap-3">
        <h4 className="text-xs font-semibold tracking-wide text-[var(--muted-foreground)] uppercase">Secondary</h4>
        <TreeChooser trees={trees.filter((t) => t.id !== s.primaryStyleId)} current={s.subStyleId} onPick={editable ? pickTree("secondary") : undefined} slot="secondary" />
        {secondary?.slots.slice(1).map((row, i) => (
          <div key={i} className="flex items-center gap-2" data-rune-row={`s${i + 1}`}>
            {row.map((rune) => (
              <Choice
                key={rune.id}
                on={s.secondaryRunes.includes(rune.id)}
                label={rune.name}
                tooltip={runeTooltip(rune, secondary)}
                marker={{ "data-rune": rune.id }}
                onPick={
                  editable
                    ? () => {
                        trackEvent("champion.rune_picked", { championId, slot: "secondary", runeId: rune.id });
                        apply(pickSecondaryRune(s, secondary, rune.id));
                      }
                    : undefined
                }
              >
                <RuneIconView runeId={rune.id} size={40} />
              </Choice>
            ))}
          </div>
        ))}
        <h4 className="mt-1 text-xs font-semibold tracking-wide text-[var(--muted-foreground)] uppercase">Stat Mods</h4>
        {shardRows.map(({ row, ids }) => (
          <div key={row} className="flex items-center gap-2" data-shard-row={row}>
            {ids.map((id) => {
              const name = statShardNames[id] ?? `Shard ${id}`;
              return (
                <Choice
                  key={id}
                  on={s.shards[row] === id}
                  label={name}
                  marker={{ "data-shard": id }}
                  tooltip={<TooltipCard icon={<StatShardIconView shardId={id} size={32} />} title={name} description={statShardTexts[id]} />}
                  onPick={
                    editable
                      ? () => {
                          trackEvent("champion.shard_picked", { championId, row, shardId: id });
                          apply(pickShard(s, row, id));
                        }
                      : undefined
                  }
                >
                  <StatShardIconView shardId={id} name={name} size={28} />
                </Choice>
              );
            })}
          </div>
        ))}
      </div>
    </div>
  );
}
