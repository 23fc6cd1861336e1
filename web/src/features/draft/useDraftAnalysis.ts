// Gathers the draft analysis: the five tier lists, the champion list, each
// pick's statistics and each teammate's synergy, and derives lanes,
// suggestions and the team comparison from them. Derived values are kept by
// value: a snapshot change that leaves picks and filters alone gives the same
// objects and asks for nothing.
import { useQueries, useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import type { ChampSelectPick, ChampSelectSnapshot, ChampionListEntry, TierList } from "../../bridge/types";
import { championListQuery } from "../../gamedata";
import { toStatsLane } from "../../gamedata/vocabulary";
import { currentChampionId } from "../../state";
import { pickSuggestions } from "../../stores/settings";
import { tierListQuery } from "../tierlist";
import { championStatsQuery, championSynergyQuery } from "./queries";
import {
  compareTeams,
  draftRoles,
  inferLanes,
  isStatsFor,
  isSynergyFor,
  scoreSuggestions,
  type DraftPick,
  type DraftRole,
  type PickSuggestion,
  type SynergyRequestOf,
  type TeamComparison,
  type TierRow,
} from "./rules";
import { useChampionPool } from "./useChampionPool";

export interface DraftAnalysis {
  champions: ReadonlyMap<number, ChampionListEntry>;
  enemies: DraftPick[];
  teammates: DraftPick[];
  allies: DraftPick[];
  suggestions: PickSuggestion[];
  comparison: TeamComparison;
  role: DraftRole | undefined;
  patch: string | undefined;
  loading: boolean;
  fetching: boolean;
}

const picksKey = (picks: readonly ChampSelectPick[] | undefined) =>
  (picks ?? []).map((p) => `${p.cellId}/${p.championId}/${p.assignedPosition}`).join(",");

// How many times suggestions and comparison were derived (the page's benchmark reads it).
let derivations = 0;
export const draftDerivations = () => derivations;
const countDerivation = () => {
  derivations += 1;
};

/** `suggestionsShown`: whether the pick suggestions are unfolded; the player's pool is asked only for them. */
export function useDraftAnalysis(snapshot: ChampSelectSnapshot, position: string, tier: string, region: string, suggestionsShown = true): DraftAnalysis {
  const role = toStatsLane(position);
  const championList = useQuery(championListQuery);
  const champions = useMemo(() => new Map((championList.data ?? []).map((c) => [c.id, c])), [championList.data]);

  const tierLists = useQueries({
    queries: draftRoles.map((r) => tierListQuery(tier, region, r)),
    combine: (results) => ({
      data: results.map((q) => q.data as TierList | undefined),
      allPending: results.every((q) => q.isPending),
    }),
  });
  const patchOf = (t: TierList | undefined) => (t && typeof t.patch === "string" ? t.patch : undefined);
  const roleList = role ? tierLists.data[draftRoles.indexOf(role)] : undefined;
  const patch = patchOf(roleList) ?? tierLists.data.map(patchOf).find((p) => p !== undefined);
  const tierData = useSameItems(tierLists.data);
  const rows = useMemo<TierRow[]>(
    () =>
      patch === undefined
        ? []
        : tierData.flatMap((t) =>
            patchOf(t) === patch && Array.isArray(t?.champions)
              ? (t.champions.filter((r) => r && typeof r === "object" && typeof r.cid === "number") as TierRow[])
              : [],
          ),
    [patch, tierData],
  );

  const pool = useChampionPool(role, suggestionsShown);
  const { favorableOnly } = pickSuggestions.use();

  const enemyKey = picksKey(snapshot.enemyPicks);
  const allyKey = picksKey(snapshot.allyPicks) + "|" + snapshot.localCellId;
  const enemyLanes = useMemo(() => inferLanes(snapshot.enemyPicks ?? [], rows), [enemyKey, rows]); // eslint-disable-line react-hooks/exhaustive-deps
  const mateLanes = useMemo(
    () =>
      inferLanes(
        (snapshot.allyPicks ?? []).filter((p) => p.cellId !== snapshot.localCellId).slice(0, 4),
        rows,
        role,
      ),
    [allyKey, rows, role], // eslint-disable-line react-hooks/exhaustive-deps
  );

  const synergyRequests = mateLanes.map((m): SynergyRequestOf | undefined => {
    const champion = champions.get(m.championId);
    return role && champion && m.lane && patch !== undefined ? { champion, lane: m.lane, tier, region, patch } : undefined;
  });
  const synergies = useQueries({ queries: synergyRequests.map((r) => championSynergyQuery(r)) });

  const me = currentChampionId(snapshot);
  const own = useMemo<DraftPick | undefined>(
    () => (me > 0 ? { cellId: snapshot.localCellId, championId: me, assignedPosition: snapshot.assignedPosition, lane: role } : undefined),
    [me, snapshot.localCellId, snapshot.assignedPosition, role],
  );
  const statPicks = own ? [...enemyLanes, ...mateLanes, own] : [...enemyLanes, ...mateLanes];
  const stats = useQueries({
    queries: statPicks.map((p) => championStatsQuery(champions.get(p.championId)?.slug, tier, region, p.lane)),
  });

  // The replies' identities are what the results below depend on.
  const statData = useSameItems(stats.map((q) => q.data));
  const synergyData = useSameItems(synergies.map((q) => q.data));

  const enemies = useMemo(
    () => enemyLanes.map((p, i) => withData(p, statData[i], tier, region, patch)),
    [enemyLanes, tier, region, patch, statData],
  );
  const teammates = useMemo(
    () =>
      mateLanes.map((p, i) => {
        const picked = withData(p, statData[enemyLanes.length + i], tier, region, patch);
        const req = synergyRequests[i];
        const syn = synergyData[i];
        return req && syn && isSynergyFor(syn, req) ? { ...picked, synergy: syn as unknown as Record<string, unknown> } : picked;
      }),
    // The requests follow the teammates, the champion list and the filters.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [mateLanes, enemyLanes.length, role, tier, region, patch, champions, statData, synergyData],
  );
  const ownData = own ? statData[statData.length - 1] : undefined;
  const allies = useMemo(
    () => (own ? [...teammates, withData(own, ownData, tier, region, patch)] : teammates),
    [teammates, own, ownData, tier, region, patch],
  );

  const unavailable = snapshot.unavailableChampionIds;
  const pickable = snapshot.pickableChampionIds;
  const unavailableKey = (unavailable ?? []).join(",");
  const pickableKey = Array.isArray(pickable) ? pickable.join(",") : "null";
  const suggestions = useMemo(
    () =>
      scoreSuggestions({
        role,
        rows,
        champions,
        enemies,
        allies: teammates,
        pool,
        favorableOnly,
        unavailableIds: unavailable,
        pickableIds: pickable,
      }),
    [role, rows, champions, enemies, teammates, pool, favorableOnly, unavailableKey, pickableKey], // eslint-disable-line react-hooks/exhaustive-deps
  );
  const comparison = useMemo(() => {
    countDerivation();
    return compareTeams(allies, enemies, rows);
  }, [allies, enemies, rows]);

  const loading = championList.isPending || tierLists.allPending;
  const fetching = stats.some((s) => s.isFetching) || synergies.some((s) => s.isFetching);
  return useMemo(
    () => ({ champions, enemies, teammates, allies, suggestions, comparison, role, patch, loading, fetching }),
    [champions, enemies, teammates, allies, suggestions, comparison, role, patch, loading, fetching],
  );
}

// Identities of replies, so that a list of them can be compared by its items.
const identities = new WeakMap<object, number>();
let nextIdentity = 1;
const identity = (v: unknown) => {
  if (v === null || typeof v !== "object") return String(v);
  let id = identities.get(v);
  if (id === undefined) identities.set(v, (id = nextIdentity++));
  return "#" + id;
};

/** The same array while its items are the same objects. */
function useSameItems<T>(items: T[]): T[] {
  const key = items.map(identity).join(",");
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the key stands for the items
  return useMemo(() => items, [key]);
}

function withData(pick: DraftPick, reply: unknown, tier: string, region: string, patch: string | undefined): DraftPick {
  return isStatsFor(reply, pick, tier, region, patch) ? { ...pick, data: reply as Record<string, unknown> } : pick;
}
