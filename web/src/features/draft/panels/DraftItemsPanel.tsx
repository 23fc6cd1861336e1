// Items that players of the player's champion build against the revealed
// enemies: the whole team's ranking or one enemy's samples, and the
// recommended-items view the build section shows under "Vs enemy team".
import { Globe, TriangleAlert } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useQueries } from "@tanstack/react-query";
import { errorMessage } from "../../../bridge";
import type { ChampionListEntry } from "../../../bridge/types";
import { ChampionIconView, ItemIconView } from "../../../components/icons";
import { MotionContainer, MotionItem, MotionList } from "../../../components/motion";
import { RetryButton, useRetryAction } from "../../../components/retry";
import { ItemChoiceSlot, ItemRow } from "../../champion";
import { grouped, lowerRoleLabel, roleLabel } from "../labels";
import { opponentBuildQuery } from "../queries";
import {
  aggregateOpponentItems,
  isPercentage,
  replySlots,
  type DraftPick,
  type DraftRole,
  type OpponentBuildBase,
  type RankedItem,
  type RankedSlot,
} from "../rules";
import { Skeleton, Spinner, Tip } from "./pieces";

export const TEAM_EMPTY = "No item data for these enemy picks and filters yet.";
export const SINGLE_EMPTY = "No item data for this pairing and these filters yet.";
export const RECOMMENDED_EMPTY = "No recommended items for these enemy picks yet.";
const NO_PATCH = "Current patch data is unavailable.";
const NO_TARGETS = "Enemy roles are needed to find item data.";
const SMALL = 200;

export type RenderBuild = (enemyBuild?: ReactNode) => ReactNode;

/** "{what}: {the first failure's text}" when a query failed, else undefined. */
function failureText(what: string, queries: readonly { isError: boolean; error: unknown }[]): string | undefined {
  const failed = queries.find((q) => q.isError);
  return failed ? `${what}: ${errorMessage(failed.error)}` : undefined;
}

/** A panel's message; a failure carries the warning sign, so it does not read as an empty answer. */
function MessageText({ text, failed, marker }: { text: string; failed: boolean; marker?: Record<string, string> }) {
  return (
    <span className="inline-flex items-center gap-1.5" data-failed={failed || undefined} {...marker}>
      {failed && <TriangleAlert size={14} aria-hidden className="shrink-0 text-[var(--destructive)]" />}
      {text}
    </span>
  );
}

function GlobalNotice({ onAccept }: { onAccept: () => void }) {
  return (
    <div className="flex flex-wrap items-center gap-3 text-sm" data-global-notice>
      <Globe size={16} aria-hidden className="text-[var(--muted-foreground)]" />
      <span>Lolalytics supplies these item comparisons for Global only.</span>
      <button type="button" onClick={onAccept} className="glass-control rounded-md px-2.5 py-1 text-xs font-medium">
        View Global item data
      </button>
    </div>
  );
}

export function RecommendedItemsView({ ranking }: { ranking: readonly RankedSlot[] }) {
  const first = (slot: number) => ranking.find((s) => s.slot === slot)?.options[0]?.item;
  const core = [1, 2, 3].map(first).filter((i): i is RankedItem["item"] => i !== undefined);
  const later: [number, string][] = [
    [4, "4th"],
    [5, "5th"],
    [6, "6th"],
  ];
  return (
    <section aria-label="Recommended items vs enemy team" className="flex flex-wrap gap-x-6 gap-y-3" data-recommended-items>
      {core.length > 0 && <ItemRow title="Core Build" items={core} />}
      {later.map(([slot, label]) => {
        const options = ranking.find((s) => s.slot === slot)?.options ?? [];
        return options.length > 0 ? <ItemChoiceSlot key={slot} label={label} items={options.map((o) => o.item)} /> : null;
      })}
    </section>
  );
}

function ItemOptionTile({ option, primary, enemies }: { option: RankedItem; primary: boolean; enemies: number }) {
  const small = option.samples.every((s) => s.games < SMALL);
  const lines = option.samples
    .map((s) => `${s.opponent.name} ${lowerRoleLabel(s.lane)}: ${grouped(s.games)} item games / ${grouped(s.cohortGames)} matchup games`)
    .join("\n");
  return (
    <div
      data-item-option={option.item.id}
      className={"flex flex-col items-center gap-1 rounded-lg p-2 text-center text-caption " + (primary ? "border border-[var(--primary)]" : "")}
    >
      <ItemIconView itemId={option.item.id} name={option.item.name} tooltip size={36} />
      <Tip text={lines}>
        <span className="flex flex-col">
          <span className="text-[var(--muted-foreground)]">Seen vs</span>
          <span>
            {option.samples.length}/{enemies} enemies
          </span>
        </span>
      </Tip>
      <ul aria-label={`${option.item.name} observed against`} className="flex -space-x-1">
        {option.samples.map((s, i) => (
          <li key={`${s.opponent.id}-${i}`}>
            <ChampionIconView championId={s.opponent.id} name={s.opponent.name} size={16} />
          </li>
        ))}
      </ul>
      {small && <span className="text-[var(--amber)]">Small samples</span>}
    </div>
  );
}

const GRID = "grid grid-cols-3 gap-2 @[680px]:grid-cols-6";

/**
 * The item grid before its data, cell for cell as the grid will stand with
 * `rows` options a slot, so that nothing below it moves when they come. It
 * errs short rather than tall: a grid that grows can be followed by the
 * scroll that keeps the reader's place, one that shrinks near the end of
 * the page cannot.
 */
function GridSkeleton({ label, rows }: { label: string; rows: number }) {
  return (
    <div role="status" aria-label={label} className={GRID}>
      {[1, 2, 3, 4, 5, 6].map((slot) => (
        <div key={slot} className="flex flex-col gap-1">
          <h5 className="text-xs font-semibold text-[var(--muted-foreground)]">Item {slot}</h5>
          <div className="flex flex-col gap-1">
            {Array.from({ length: rows }, (_, i) => (
              <div
                key={i}
                className={"flex flex-col items-center gap-1 rounded-lg p-2 text-center text-caption " + (i === 0 ? "border border-transparent" : "")}
              >
                <span className="size-9 animate-pulse rounded-md bg-[var(--muted)]" />
                <span aria-hidden className="invisible flex flex-col">
                  <span>Seen vs</span>
                  <span>0/5 enemies</span>
                </span>
                <span className="flex h-5" />
              </div>
            ))}
          </div>
        </div>
      ))}
    </div>
  );
}

function TeamGrid({ ranking, enemies }: { ranking: readonly RankedSlot[]; enemies: number }) {
  return (
    <div className={GRID}>
      {ranking.map((s) => (
        <div key={s.slot} className="flex flex-col gap-1">
          <h5 className="text-xs font-semibold">Item {s.slot}</h5>
          <MotionList keys={s.options.map((o) => o.item.id)} className="flex flex-col gap-1">
            {s.options.map((o, i) => (
              <MotionItem key={o.item.id} motionKey={o.item.id}>
                <ItemOptionTile option={o} primary={i === 0} enemies={enemies} />
              </MotionItem>
            ))}
          </MotionList>
        </div>
      ))}
    </div>
  );
}

/** The options of one reply that the ranking would count, as the reply orders them. */
function usableSlots(reply: unknown) {
  const p = (reply as { matchup?: { games?: unknown } } | undefined)?.matchup?.games;
  const cohort = Number.isInteger(p) ? (p as number) : 0;
  return replySlots(reply)
    .map(({ slot, options }) => {
      const seen = new Set<number>();
      const usable = options.filter((o) => {
        const id = (o.item as { id?: unknown } | undefined)?.id;
        const w = o.games;
        if (!Number.isInteger(id) || (id as number) <= 0 || !Number.isInteger(w) || (w as number) <= 0 || (w as number) > cohort) return false;
        if (seen.has(id as number)) return false;
        seen.add(id as number);
        return true;
      });
      return { slot, options: usable };
    })
    .filter((s) => s.options.length > 0);
}

function OpponentItemSlots({ reply }: { reply: unknown }) {
  return (
    <div className={GRID}>
      {usableSlots(reply).map(({ slot, options }) => (
        <div key={slot} className="flex flex-col gap-1">
          <h5 className="text-xs font-semibold">Item {slot}</h5>
          {options.slice(0, 3).map((o) => {
            const item = o.item as { id: number; name?: unknown };
            const name = typeof item.name === "string" ? item.name : "";
            const games = o.games as number;
            const wr = isPercentage(o.winRate) ? `${o.winRate.toFixed(1)}%` : "—";
            const iv = o.winRateInterval;
            const interval =
              Array.isArray(iv) && iv.length === 2 && iv.every((v) => typeof v === "number" && Number.isFinite(v))
                ? ` Approximate 95% sampling interval ${iv[0]}–${iv[1]}%.`
                : "";
            const tip = `${name}: ${wr} observed win rate in ${games} games.${interval} This does not measure the item's causal effect.`;
            return (
              <Tip key={item.id} text={tip}>
                <div data-item-option={item.id} className="flex flex-col items-center gap-0.5 rounded-lg p-2 text-center text-caption">
                  <ItemIconView itemId={item.id} name={name} tooltip size={36} />
                  <span>{wr} WR</span>
                  <span className="text-[var(--muted-foreground)]">{grouped(games)} games</span>
                  {games < SMALL && <span className="text-[var(--amber)]">Small sample</span>}
                </div>
              </Tip>
            );
          })}
        </div>
      ))}
    </div>
  );
}

export interface DraftItemsPanelProps {
  champion: ChampionListEntry;
  role: DraftRole;
  enemies: readonly DraftPick[];
  champions: ReadonlyMap<number, ChampionListEntry>;
  tier: string;
  region: string;
  patch: string | undefined;
  loading: boolean;
  /** Where the build section shows the recommended-items view, while it shows it. */
  viewSlot: HTMLElement | null;
}

export function DraftItemsPanel({ champion, role, enemies, champions, tier, region, patch, loading, viewSlot }: DraftItemsPanelProps) {
  const [selected, setSelected] = useState<number | null>(null);
  const [accepted, setAccepted] = useState<string | null>(null);
  const globalAllowed = region === "global" || region === accepted;
  const base: OpponentBuildBase = { champion, lane: role, tier, region: "global", patch: patch ?? "" };
  const targets = enemies.flatMap((e) => {
    const opponent = champions.get(e.championId);
    return opponent && e.lane ? [{ cellId: e.cellId, opponent, opponentLane: e.lane as string }] : [];
  });
  const queries = useQueries({
    queries: targets.map((t) =>
      opponentBuildQuery({ ...base, opponent: t.opponent, opponentLane: t.opponentLane }, globalAllowed && patch !== undefined),
    ),
  });
  const selectedIndex = targets.findIndex((t) => t.cellId === selected);
  const single = selectedIndex >= 0;
  const replies = queries.map((q) => q.data);
  const repliesKey = replies.map((r, i) => (r ? `${i}:${String(queries[i].dataUpdatedAt)}` : "-")).join(",");
  const targetsKey = targets.map((t) => `${t.opponent.id}:${t.opponentLane}`).join(",");
  const ranking = useMemo(
    () => aggregateOpponentItems(base, targets.map((t, i) => ({ opponent: t.opponent, opponentLane: t.opponentLane, data: replies[i] }))),
    // The keys stand for the targets, the base and the replies.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [repliesKey, targetsKey, champion.id, role, tier, patch],
  );
  const viewQueries = single ? [queries[selectedIndex]] : queries;
  const hasData = single ? usableSlots(replies[selectedIndex]).length > 0 : ranking.length > 0;
  const fetching = viewQueries.some((q) => q.isFetching);
  const failed = viewQueries.some((q) => q.isError);
  // Without data, a failed request is told as such: the relay's "500" is not "no item data".
  const viewFailure = failureText("Couldn’t load item data", viewQueries);
  const scopeFailure = failureText("Couldn’t load recommended items", queries);

  const scopeKey = [champion.id, role, targetsKey, tier, region, patch ?? ""].join(":");
  const viewKey = `${scopeKey}:${single ? targets[selectedIndex].cellId : "team"}`;
  const refetchAll = (qs: typeof queries) => Promise.all(qs.map((q) => q.refetch({ cancelRefetch: false })));
  const scopeRetry = useRetryAction(scopeKey, () => refetchAll(queries));
  const viewRetry = useRetryAction(viewKey, () => refetchAll(viewQueries));
  const emptyText = single ? SINGLE_EMPTY : TEAM_EMPTY;
  const accept = () => setAccepted(region);

  let content: ReactNode;
  if (!globalAllowed) content = <GlobalNotice onAccept={accept} />;
  else if (!hasData && (fetching || loading) && !viewRetry.attempted) content = <GridSkeleton label="Loading item suggestions" rows={Math.min(3, Math.max(1, enemies.length))} />;
  else if (!hasData || viewRetry.holdEmpty) {
    const answer = viewFailure ?? emptyText;
    const text = patch === undefined ? NO_PATCH : targets.length === 0 ? NO_TARGETS : (viewRetry.feedback ?? answer);
    content = (
      <div className="flex flex-wrap items-center gap-3 text-sm text-[var(--muted-foreground)]">
        <MessageText text={text} failed={text === viewFailure} marker={{ "data-items-message": "" }} />
        {patch !== undefined && targets.length > 0 && (
          <RetryButton pending={viewRetry.pending} label="Retry item builds" onRetry={() => viewRetry.run(answer, true)} />
        )}
      </div>
    );
  } else {
    content = (
      <div className="flex flex-col gap-2">
        {single ? <OpponentItemSlots reply={replies[selectedIndex]} /> : <TeamGrid ranking={ranking} enemies={enemies.length} />}
        {(failed || viewRetry.pending) && (
          <div className="flex flex-wrap items-center gap-3 text-xs text-[var(--muted-foreground)]">
            <span>{viewRetry.pending ? "Refreshing item data…" : "Some item data couldn’t be refreshed. Available samples remain visible."}</span>
            <RetryButton pending={viewRetry.pending} label="Retry item builds" onRetry={() => viewRetry.run("Couldn’t refresh item data.", false)} />
          </div>
        )}
      </div>
    );
  }

  let view: ReactNode;
  if (!globalAllowed) view = <GlobalNotice onAccept={accept} />;
  else if (ranking.length > 0 && !scopeRetry.holdEmpty) view = <RecommendedItemsView ranking={ranking} />;
  else if ((queries.some((q) => q.isFetching) || loading) && !scopeRetry.attempted) view = <Skeleton label="Loading recommended items" />;
  else if (patch === undefined) view = <p className="text-sm text-[var(--muted-foreground)]">{NO_PATCH}</p>;
  else if (targets.length === 0) view = <p className="text-sm text-[var(--muted-foreground)]">{NO_TARGETS}</p>;
  else {
    const answer = scopeFailure ?? RECOMMENDED_EMPTY;
    const text = scopeRetry.feedback ?? answer;
    view = (
      <div className="flex flex-wrap items-center gap-3 text-sm text-[var(--muted-foreground)]">
        <MessageText text={text} failed={text === scopeFailure} />
        <RetryButton pending={scopeRetry.pending} label="Retry recommended items" onRetry={() => scopeRetry.run(answer, true)} />
      </div>
    );
  }

  return (
    <>
      <section aria-label="Items vs enemy team" className="glass-card @container rounded-xl p-4">
        <div className="flex flex-col gap-3">
          <div className="flex items-center gap-2">
            <h3 className="text-sm font-semibold">Items vs enemy team</h3>
            {fetching && hasData && <Spinner label="Updating item data" />}
          </div>
          <p className="text-xs text-[var(--muted-foreground)]">
            Suggested options for {champion.name} {lowerRoleLabel(role)}, ranked across the revealed enemy picks. Inspect an enemy for the
            individual samples.
          </p>
          <div role="group" aria-label="Item build scope" className="flex flex-wrap gap-1.5">
            <button
              type="button"
              aria-pressed={!single}
              onClick={() => setSelected(null)}
              className="glass-control rounded-md px-2.5 py-1 text-xs aria-pressed:bg-[var(--glass-bg-heavy)] aria-pressed:font-semibold"
            >
              Whole team
            </button>
            {enemies.map((e) => {
              const known = champions.get(e.championId);
              const name = known?.name ?? "Enemy";
              const laneText = e.lane ? roleLabel(e.lane) : "Unknown role";
              return (
                <Tip key={e.cellId} text={`${name} · ${laneText}`}>
                  <button
                    type="button"
                    aria-label={`Item builds against ${name}` + (e.lane ? ` ${lowerRoleLabel(e.lane)}` : "")}
                    aria-pressed={single && targets[selectedIndex].cellId === e.cellId}
                    disabled={!e.lane || !known}
                    onClick={() => setSelected(e.cellId)}
                    className="glass-control inline-flex items-center gap-1.5 rounded-md px-2 py-1 text-xs disabled:opacity-50 aria-pressed:bg-[var(--glass-bg-heavy)] aria-pressed:font-semibold"
                  >
                    <ChampionIconView championId={e.championId} name={name} size={18} />
                    <span>{name}</span>
                    <span className="text-[var(--muted-foreground)]">{laneText}</span>
                  </button>
                </Tip>
              );
            })}
          </div>
          <MotionContainer transitionKey={`${viewKey}:${hasData}`}>{content}</MotionContainer>
          <p className="text-caption text-[var(--muted-foreground)]">
            {single
              ? "These samples face one enemy, not their exact five-champion team. Later items mostly appear in longer games; higher win rate alone doesn’t make an item better."
              : "Team recommendation · Each slot is ranked separately by how commonly its items appear against these enemies, with less weight for small samples."}
          </p>
        </div>
      </section>
      {viewSlot && createPortal(view, viewSlot)}
    </>
  );
}
