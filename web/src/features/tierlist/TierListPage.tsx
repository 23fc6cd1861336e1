// "/tierlist": every champion ranked by the statistics relay for one rank
// bucket, region bucket and lane; sortable, searchable, a row opens the
// champion's build page.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { SearchX, TriangleAlert } from "lucide-react";
import { memo, useCallback, useDeferredValue, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { errorMessage, type TierListRow } from "../../bridge";
import { laneIcons, LaneToggle, RankSelect, RegionSelect } from "../../components/filters";
import { ChampionIconView } from "../../components/icons";
import { RetryButton, useRetryAction } from "../../components/retry";
import { trackEvent } from "../../analytics/analytics";
import { championPath } from "../../components/paths";
import { formatTierGrade, tierGradeColors, toStatsLane, type LaneId, type RankId, type RegionId } from "../../gamedata/vocabulary";
import { autoImport } from "../../stores/settings";
import { grouped, MISSING, percent, SignedDelta, SortableHeader } from "./cells";
import { tierListQuery } from "./tierListQuery";
import { figure, nextSort, text, visibleRows, type SortDirection, type SortKey } from "./visibleRows";

const COLUMNS: { label: string; key: SortKey; laneOnly?: boolean }[] = [
  { label: "#", key: "rank" },
  { label: "Champion", key: "name" },
  { label: "Tier", key: "tier" },
  { label: "Lane", key: "lane", laneOnly: true },
  { label: "Win %", key: "winRate" },
  { label: "Δ", key: "winRateDelta" },
  { label: "Pick %", key: "pickRate" },
  { label: "Ban %", key: "banRate" },
  { label: "Games", key: "games" },
];

/** The champion page of a row: each segment encoded, so an odd slug cannot reach another route. */
export const championRowPath = (slug: string, tier: string, lane: string, region: string) =>
  championPath(slug, tier, lane, region);

export function emptyHint(search: string): string {
  const t = search.trim();
  return t !== "" ? `No results for “${t}”. Try a different name or clear the search.` : "Try a different rank, region, or position.";
}

export function summaryLine(totalGames: unknown, avgWinRate: unknown): string | null {
  const games = figure(totalGames);
  const avg = figure(avgWinRate);
  if (games === null || avg === null) return null;
  return `${games.toLocaleString()} games · avg win rate ${avg.toFixed(2)}%`;
}

const capitalise = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);
const pulse = "inline-block animate-pulse rounded bg-[var(--muted)]";

export function TierListPage() {
  const settings = autoImport.use();
  const [lane, setLane] = useState<LaneId>("all");
  const [rankChoice, setRankChoice] = useState<RankId | null>(null);
  const [regionChoice, setRegionChoice] = useState<RegionId | null>(null);
  const [sort, setSort] = useState<{ key: SortKey; direction: SortDirection }>({ key: "rank", direction: "asc" });
  const [search, setSearch] = useState("");
  const rank = rankChoice ?? settings.tier;
  const region = regionChoice ?? settings.region;
  const withLane = lane === "all";

  const query = useQuery(tierListQuery(rank, region, toStatsLane(lane)));
  const client = useQueryClient();
  const navigate = useNavigate();
  // Every cached tier list goes stale; only the one on screen is fetched now.
  const retry = useRetryAction("tierlist", () => client.invalidateQueries({ queryKey: ["lolalytics-tierlist"] }));

  // A keystroke draws the field at once; the 850 rows follow.
  const deferredSearch = useDeferredValue(search);
  const champions = query.data?.champions;
  const rows = useMemo(
    () => visibleRows(champions, deferredSearch, sort.key, sort.direction),
    [champions, deferredSearch, sort.key, sort.direction],
  );

  const columns = COLUMNS.filter((c) => withLane || !c.laneOnly);
  const span = columns.length;
  const open = useCallback(
    (row: TierListRow) => void navigate(championRowPath(text(row.slug), rank, text(row.lane), region)),
    [navigate, rank, region],
  );
  // A row keeps its key (champion and lane) when the order changes, so a
  // sort moves the drawn rows instead of drawing all 850 again.
  const rowKeys = useMemo(() => {
    const seen = new Map<string, number>();
    return rows.map((r) => {
      const k = `${String(r.cid)}-${text(r.lane)}`;
      const n = seen.get(k) ?? 0;
      seen.set(k, n + 1);
      return n === 0 ? k : `${k}#${n}`;
    });
  }, [rows]);
  const summary = query.data ? summaryLine(query.data.totalGames, query.data.avgWinRate) : null;

  return (
    <section data-screen="TierListPage" className="pt-4">
      <div className="glass-card flex flex-col gap-4 p-4">
        <div className="flex flex-wrap items-center gap-2">
          <input
            type="search"
            aria-label="Search champion"
            placeholder="Search champion…"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            className="glass-control h-8 w-[11rem] px-3 text-sm text-foreground outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/30"
          />
          <LaneToggle
            value={lane}
            onChange={(id) => {
              trackEvent("tierlist.filter_changed", { dimension: "position", value: id });
              setLane(id);
              // One lane hides the "Lane" column, and with it the arrow of a sort by lane.
              if (id !== "all") setSort((s) => (s.key === "lane" ? { key: "rank", direction: "asc" } : s));
            }}
          />
          <div className="flex flex-wrap items-center gap-2">
            <RankSelect
              value={rank}
              onChange={(id) => {
                trackEvent("tierlist.filter_changed", { dimension: "rank", value: id });
                setRankChoice(id);
              }}
            />
            <RegionSelect
              value={region}
              onChange={(id) => {
                trackEvent("tierlist.filter_changed", { dimension: "region", value: id });
                setRegionChoice(id);
              }}
            />
          </div>
        </div>
        <table data-tierlist className="w-full border-collapse text-sm">
          <thead>
            <tr className="border-b border-glass-border">
              {columns.map((c) => (
                <SortableHeader
                  key={c.key}
                  label={c.label}
                  sortKey={c.key}
                  active={sort.key === c.key}
                  direction={sort.direction}
                  onSort={(k) => setSort((s) => nextSort(s, k))}
                  align={c.key === "name" ? "left" : "center"}
                />
              ))}
            </tr>
          </thead>
          <tbody>
            {query.isPending
              ? Array.from({ length: 12 }, (_, i) => (
                  <tr key={`placeholder-${i}`} data-row-placeholder className="border-b border-glass-border">
                    {columns.map((c) => (
                      <td key={c.key} className="px-2 py-2 text-center">
                        {c.key === "name" ? (
                          <span className="flex items-center gap-2">
                            <span className={`${pulse} size-7 rounded-full`} />
                            <span className={`${pulse} h-3 w-24`} />
                          </span>
                        ) : c.key === "lane" ? (
                          <span className={`${pulse} size-4 rounded-full`} />
                        ) : (
                          <span className={`${pulse} h-3 w-10`} />
                        )}
                      </td>
                    ))}
                  </tr>
                ))
              : null}
            {query.isError ? (
              <tr data-tierlist-error>
                <td colSpan={span} className="px-2 py-10">
                  <div className="mx-auto flex max-w-sm flex-col items-center gap-2 text-center">
                    <TriangleAlert size={40} aria-hidden className="text-[var(--destructive)]" />
                    <p className="font-medium">Couldn't load tierlist</p>
                    <p className="text-sm break-words text-muted-foreground [overflow-wrap:anywhere]">{errorMessage(query.error)}</p>
                    <RetryButton pending={retry.pending} onRetry={() => retry.run()} label="Retry" />
                  </div>
                </td>
              </tr>
            ) : null}
            {!query.isPending && !query.isError && rows.length === 0 ? (
              <tr data-tierlist-empty>
                <td colSpan={span} className="px-2 py-10">
                  <div className="mx-auto flex max-w-sm flex-col items-center gap-2 text-center">
                    <SearchX size={40} aria-hidden className="text-muted-foreground" />
                    <p className="font-medium">No champions match your filters</p>
                    <p data-empty-hint className="text-sm break-words text-muted-foreground [overflow-wrap:anywhere]">
                      {emptyHint(deferredSearch)}
                    </p>
                    {deferredSearch.trim() !== "" ? (
                      <button type="button" onClick={() => setSearch("")} className="glass-control h-7 rounded-md px-3 text-xs font-medium hover:bg-glass-heavy">
                        Clear search
                      </button>
                    ) : null}
                  </div>
                </td>
              </tr>
            ) : null}
            {rows.map((row, i) => (
              <TierRow key={rowKeys[i]} row={row} withLane={withLane} onOpen={open} />
            ))}
          </tbody>
        </table>
        {summary !== null ? (
          <p data-tierlist-summary className="text-xs text-muted-foreground">
            {summary}
          </p>
        ) : null}
      </div>
    </section>
  );
}

const TierRow = memo(function TierRow({
  row,
  withLane,
  onOpen,
}: {
  row: TierListRow;
  withLane: boolean;
  onOpen: (row: TierListRow) => void;
}) {
  return (
    <tr
      data-row={`${text(row.slug)}/${text(row.lane)}`}
      tabIndex={0}
      aria-label={`${text(row.name)}, ${text(row.lane)}`}
      onClick={() => onOpen(row)}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          onOpen(row);
        }
      }}
      className="glass-row cursor-pointer outline-none focus-visible:bg-glass focus-visible:ring-2 focus-visible:ring-ring/40 focus-visible:ring-inset"
    >
      <td className="px-2 py-1.5 text-center text-muted-foreground tabular-nums">{figure(row.rank) ?? MISSING}</td>
      <td className="px-2 py-1.5">
        <span className="flex items-center gap-2">
          <ChampionIconView championId={row.cid} name={text(row.name)} size={28} />
          <span className="font-medium">{text(row.name)}</span>
        </span>
      </td>
      <td className="px-2 py-1.5 text-center font-semibold">
        {figure(row.tier) === null ? (
          <span className="font-normal text-muted-foreground">{MISSING}</span>
        ) : (
          <span style={{ color: tierGradeColors(formatTierGrade(row.tier)) }}>{formatTierGrade(row.tier)}</span>
        )}
      </td>
      {withLane ? <LaneCell lane={text(row.lane)} /> : null}
      <td className="px-2 py-1.5 text-center tabular-nums">{percent(row.winRate)}</td>
      <td className="px-2 py-1.5 text-center tabular-nums">
        <SignedDelta value={row.winRateDelta} />
      </td>
      <td className="px-2 py-1.5 text-center tabular-nums">{percent(row.pickRate)}</td>
      <td className="px-2 py-1.5 text-center tabular-nums">{percent(row.banRate)}</td>
      <td className="px-2 py-1.5 text-center text-muted-foreground tabular-nums">{grouped(row.games)}</td>
    </tr>
  );
});

function LaneCell({ lane }: { lane: string }) {
  const Glyph = laneIcons[lane];
  return (
    <td className="px-2 py-1.5 text-center">
      {Glyph ? (
        <span title={lane} className="inline-flex items-center justify-center align-middle">
          <Glyph role="img" aria-hidden={false} aria-label={lane} className="size-4" style={{ opacity: 0.8 }} />
        </span>
      ) : (
        <span className="text-muted-foreground">{capitalise(lane)}</span>
      )}
    </td>
  );
}
