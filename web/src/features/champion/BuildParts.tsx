// The pieces of the build panel that other screens reuse: the summary, the
// matchups, the item rows and the collapsible section.
import { ChevronDown, ChevronRight } from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { Link } from "react-router";
import type { ChampionBuild, Matchup, NamedItem } from "../../bridge/types";
import { laneIcons, OpponentRoleSelect } from "../../components/filters";
import { ChampionIconView, ItemIconView } from "../../components/icons";
import { MotionContainer, prefersReducedMotion } from "../../components/motion";
import { useFitText } from "../../components/useFitText";
import { championPath } from "../../components/paths";
import { tierGradeColors, type OpponentRole } from "../../gamedata/vocabulary";

type Stats = NonNullable<ChampionBuild["stats"]>;

const pct = (v: number) => `${(Number.isFinite(v) ? v : 0).toFixed(2)}%`;
// What toLocaleString() writes, from one formatter made as the screen loads:
// the first toLocaleString() of a page pays for the locale's number data,
// and the first is at the lock-in otherwise.
const numbers = new Intl.NumberFormat();
const grouped = (v: number) => numbers.format(Number.isFinite(v) ? v : 0);

export function ChampionHeader({
  championId,
  championName,
  tierGrade,
  status,
}: {
  championId: number;
  championName: string;
  tierGrade?: string;
  status?: string;
}) {
  return (
    <div className="flex min-w-0 items-center gap-3">
      <ChampionIconView championId={championId} name={championName} size={56} />
      <div className="min-w-0">
        <h2 className="truncate text-xl font-semibold">{championName}</h2>
        {(tierGrade || status) && (
          <p className="flex items-center gap-2 text-sm">
            {tierGrade && (
              <span data-tier-grade className="font-semibold" style={{ color: tierGradeColors(tierGrade) }}>
                {tierGrade}
              </span>
            )}
            {status && <span className="text-[var(--muted-foreground)]" data-pick-status>{status}</span>}
          </p>
        )}
      </div>
    </div>
  );
}

export function ChampionStatsRow({ winRate, pickRate, banRate, rank, rankTotal, games }: Pick<Stats, "winRate" | "pickRate" | "banRate" | "rank" | "rankTotal" | "games">) {
  const cells: [string, string][] = [
    ["Win Rate", pct(winRate)],
    ["Pick Rate", pct(pickRate)],
    ["Ban Rate", pct(banRate)],
    ["Rank", `#${rank}/${rankTotal}`],
    ["Matches", grouped(games)],
  ];
  const ref = useFitText<HTMLDivElement>(cells.map((c) => c[1]), 20, 12);
  return (
    <div className="min-w-0 flex-1 overflow-hidden">
      <div ref={ref} className="ml-auto flex w-max gap-6" data-stats-row>
        {cells.map(([label, value]) => (
          <div key={label} className="flex flex-col items-end">
            <span className="text-[0.6em] text-[var(--muted-foreground)]">{label}</span>
            <span className="font-semibold tabular-nums">{value}</span>
          </div>
        ))}
      </div>
    </div>
  );
}

export function ChampionSummary({
  champion,
  lane,
  stats,
  status,
  loading = false,
}: {
  champion: { id: number; name: string };
  lane?: string;
  stats?: Stats | null;
  status?: string;
  loading?: boolean;
}) {
  return (
    <section aria-label="Champion details" data-lane={lane} className="flex items-center justify-between gap-4">
      <ChampionHeader championId={champion.id} championName={champion.name} tierGrade={stats?.tierGrade} status={status} />
      {stats ? (
        <ChampionStatsRow {...stats} />
      ) : loading ? (
        <div aria-label="Loading champion statistics" role="status" className="h-10 w-72 animate-pulse rounded-lg bg-[var(--glass-bg)]" />
      ) : null}
    </section>
  );
}

export function useLockInCollapse(lockedIn: boolean) {
  const [held, setHeld] = useState({ lockedIn, open: !lockedIn });
  let state = held;
  if (held.lockedIn !== lockedIn) {
    state = { lockedIn, open: !lockedIn };
    setHeld(state);
  }
  return { open: state.open, onOpenChange: (open: boolean) => setHeld({ lockedIn, open }) };
}

export function CollapsibleSection({
  title,
  label,
  open,
  onOpenChange,
  children,
  accessory,
}: {
  title: ReactNode;
  label: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  children: ReactNode;
  accessory?: ReactNode;
}) {
  const id = useId();
  // Folded from the start (after lock-in), the content is drawn only once it
  // is first unfolded: nothing of it can be seen, reached or found before.
  // Then it stays, so folding it away again moves rather than unmounts.
  const [drawn, setDrawn] = useState(open);
  if (open && !drawn) setDrawn(true);
  return (
    <div data-collapsible={open ? "open" : "closed"}>
      <div className="flex items-center justify-between gap-2">
        <button
          type="button"
          aria-label={label}
          aria-expanded={open}
          aria-controls={id}
          onClick={() => onOpenChange(!open)}
          className="flex items-center gap-1.5 py-1 text-sm font-semibold"
        >
          {title}
          <ChevronDown size={16} aria-hidden className={`transition-transform duration-200 motion-reduce:transition-none ${open ? "rotate-180" : ""}`} />
        </button>
        {accessory}
      </div>
      <div
        id={id}
        inert={!open}
        aria-hidden={!open}
        className="grid transition-[grid-template-rows,opacity] duration-[220ms] ease-out motion-reduce:transition-none"
        style={{ gridTemplateRows: open ? "1fr" : "0fr", opacity: open ? 1 : 0 }}
      >
        <div className="min-h-0 overflow-hidden">{drawn || open ? children : null}</div>
      </div>
    </div>
  );
}

function matchupLane(entry: Matchup, data: ChampionBuild): string {
  return data.matchupsByRole || data.lane === "all" ? entry.lane : data.lane;
}

export function MatchupList({
  title,
  matchups,
  favorable,
  data,
  controls,
}: {
  title: string;
  matchups: Matchup[];
  favorable: boolean;
  data: ChampionBuild;
  controls?: ReactNode;
}) {
  const name = data.champion?.name ?? "";
  return (
    <div data-matchup-list={favorable ? "strong" : "weak"}>
      <div className="mb-2 flex items-center justify-between gap-2">
        <h4 className={`text-sm font-semibold ${favorable ? "text-[var(--emerald)]" : "text-[var(--rose)]"}`}>{title}</h4>
        {controls}
      </div>
      {matchups.length === 0 ? (
        <p className="py-3 text-sm text-[var(--muted-foreground)]">No matchup data for these filters.</p>
      ) : (
        <div className="grid grid-cols-10 gap-1.5">
          {matchups.map((m) => {
            const lane = matchupLane(m, data);
            const LaneIcon = laneIcons[m.lane];
            return (
              <Link
                key={`${m.champion.id}:${m.lane}`}
                to={championPath(m.champion.slug, data.tier, lane, data.region)}
                aria-label={`${m.champion.name} (${lane}): ${name} wins ${pct(m.winRate)} of ${grouped(m.games)} games`}
                className="flex min-w-0 flex-col items-center gap-0.5 rounded-lg p-1 text-center hover:bg-[var(--glass-bg)]"
                data-matchup={m.champion.id}
              >
                <span className="relative">
                  <ChampionIconView championId={m.champion.id} name={m.champion.name} size={40} />
                  {LaneIcon && <LaneIcon aria-hidden className="absolute -right-1 -bottom-1 size-3.5 rounded-full bg-[var(--popover)] p-px" />}
                </span>
                <span className="w-full truncate text-[11px]">{m.champion.name}</span>
                <span className={`text-[11px] font-semibold tabular-nums ${favorable ? "text-[var(--emerald)]" : "text-[var(--rose)]"}`}>{pct(m.winRate)}</span>
                <span className="text-[10px] text-[var(--muted-foreground)] tabular-nums">{grouped(m.games)} games</span>
              </Link>
            );
          })}
        </div>
      )}
    </div>
  );
}

export function ChampionMatchups({
  data,
  defaultRole,
  embedded = false,
  lockedIn,
}: {
  data: ChampionBuild;
  defaultRole?: string;
  embedded?: boolean;
  lockedIn?: boolean;
}) {
  const start = (defaultRole ?? data.lane) as OpponentRole;
  const [held, setHeld] = useState({ start, role: start });
  const role = held.start === start ? held.role : start;
  if (held.start !== start) setHeld({ start, role: start });
  const collapse = useLockInCollapse(!!lockedIn);

  const byRole = data.matchupsByRole;
  const hasRoleEntry = !!byRole && Object.hasOwn(byRole, role);
  const source = byRole ? (hasRoleEntry ? byRole[role] : undefined) : data;
  const weak = (source?.weakAgainst ?? []).slice(0, 10);
  const strong = (source?.strongAgainst ?? []).slice(0, 10);
  // Only a reply without roles whose lists are both empty hides the block:
  // with roles, the user must be able to pick another one.
  if (!byRole && weak.length === 0 && strong.length === 0) return null;

  const roleSelect = byRole ? <OpponentRoleSelect value={role} onChange={(r) => setHeld({ start, role: r })} /> : undefined;
  const showStrong = strong.length > 0;
  const showWeak = weak.length > 0;
  const content = (
    <MotionContainer transitionKey={role} animateHeight={false}>
      {!showStrong && !showWeak ? (
        <MatchupList title="Strong against" matchups={[]} favorable data={data} controls={roleSelect} />
      ) : (
        <div className="flex flex-col gap-3">
          {showStrong && <MatchupList title="Strong against" matchups={strong} favorable data={data} controls={roleSelect} />}
          {showStrong && showWeak && <hr className="border-[var(--glass-border)]" />}
          {showWeak && <MatchupList title="Countered by" matchups={weak} favorable={false} data={data} controls={showStrong ? undefined : roleSelect} />}
        </div>
      )}
    </MotionContainer>
  );
  const body =
    lockedIn === undefined ? (
      content
    ) : (
      <CollapsibleSection title="Strong against / Countered by" label="Strong against and countered by" {...collapse}>
        <div className="pt-2">{content}</div>
      </CollapsibleSection>
    );
  if (embedded) {
    return (
      <section aria-label="Champion matchups" className="mt-4 border-t border-[var(--glass-border)] pt-4">
        {body}
      </section>
    );
  }
  return (
    <section aria-label="Champion matchups" className="glass-card rounded-2xl p-4">
      {body}
    </section>
  );
}

export function ItemRow({ title, items }: { title: string; items: NamedItem[] }) {
  const core = title === "Core Build";
  return (
    <div data-item-row={title}>
      <h5 className="mb-1.5 text-xs font-semibold text-[var(--muted-foreground)]">{title}</h5>
      <div className="flex flex-wrap items-center gap-1.5">
        {items.map((item, i) => (
          <span key={`${item.id}:${i}`} className="inline-flex items-center gap-1.5">
            {core && i > 0 && <ChevronRight size={14} aria-hidden className="text-[var(--muted-foreground)]" />}
            <ItemIconView itemId={item.id} name={item.name} size={core ? 40 : 32} tooltip />
          </span>
        ))}
      </div>
    </div>
  );
}

export function ItemChoiceSlot({ label, items }: { label: string; items: NamedItem[] }) {
  return (
    <div data-item-slot={label}>
      <h5 className="mb-1.5 text-xs font-semibold text-[var(--muted-foreground)]">{label} Item</h5>
      <div className="flex flex-wrap items-center gap-1.5">
        {items.map((item, i) => (
          <span key={`${item.id}:${i}`} className="inline-flex items-center gap-1.5">
            {i > 0 && <span className="text-[10px] font-semibold text-[var(--muted-foreground)]">OR</span>}
            <ItemIconView itemId={item.id} name={item.name} size={32} tooltip />
          </span>
        ))}
      </div>
    </div>
  );
}

export function ItemBuildCard({
  starting,
  coreBuild,
  lateSlots,
  enemyBuild,
}: {
  starting?: { items: NamedItem[] };
  coreBuild?: { items: NamedItem[] };
  lateSlots: { label: string; picks: NamedItem[] }[];
  enemyBuild?: ReactNode;
}) {
  const [tab, setTab] = useState<"common" | "enemy">("common");
  const hasEnemy = enemyBuild !== undefined && enemyBuild !== null && enemyBuild !== false;
  const startingRow = starting && starting.items.length > 0 ? <ItemRow title="Starting Items" items={starting.items} /> : null;
  const common = (
    <div className="flex flex-col gap-4">
      {startingRow}
      {coreBuild && <ItemRow title="Core Build" items={coreBuild.items} />}
      {lateSlots
        .filter((s) => s.picks.length > 0)
        .map((s) => (
          <ItemChoiceSlot key={s.label} label={s.label} items={s.picks} />
        ))}
    </div>
  );
  if (!hasEnemy) return common;
  const shown = hasEnemy ? tab : "common";
  return (
    <div>
      <div role="tablist" aria-label="Item build type" className="glass-control mb-3 inline-flex rounded-xl p-0.5 text-xs">
        {(
          [
            ["common", "Common build"],
            ["enemy", "Vs enemy team"],
          ] as const
        ).map(([id, label]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={shown === id}
            onClick={() => setTab(id)}
            className={`rounded-lg px-3 py-1 ${shown === id ? "bg-[var(--glass-bg-heavy)] font-medium" : "text-[var(--muted-foreground)]"}`}
          >
            {label}
          </button>
        ))}
      </div>
      <MotionContainer transitionKey={shown} animateHeight={!prefersReducedMotion()}>
        {shown === "common" ? (
          common
        ) : (
          <div className="flex flex-col gap-4">
            {startingRow}
            {enemyBuild}
          </div>
        )}
      </MotionContainer>
    </div>
  );
}
