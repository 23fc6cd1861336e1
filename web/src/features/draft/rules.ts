// The rules of the draft analysis: pure functions of the snapshot's picks and
// the statistics relay's replies. Every reply is read defensively: the relay
// is outside the program, and a thin or odd reply must give "no data", never
// NaN in a score or a crash.
import type { ChampSelectPick, ChampionListEntry, MatchDto } from "../../bridge/types";
import { statsLaneToPosition, toStatsLane, type StatsLane } from "../../gamedata/vocabulary";

export type DraftRole = StatsLane;
export const draftRoles: readonly DraftRole[] = ["top", "jungle", "middle", "bottom", "support"];

// ---------------------------------------------------------------- readers

type Obj = Record<string, unknown>;
const obj = (v: unknown): Obj | undefined => (v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Obj) : undefined);
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
/** A finite number from 0 to 100 inclusive. */
export const isPercentage = (v: unknown): v is number => finite(v) && v >= 0 && v <= 100;
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
/** Nearest integer, halves up (Math.round rounds -1.5 to -1, which is not wanted for magnitudes either way). */
export const roundHalfUp = (v: number) => Math.floor(v + 0.5);
const idOf = (v: unknown): number | undefined => {
  const id = obj(v)?.id;
  return finite(id) ? id : undefined;
};

// ---------------------------------------------------------------- roles

/** A pick's `assignedPosition` to a draft role. */
export function positionToRole(assigned: string | null | undefined): DraftRole | undefined {
  const p = typeof assigned === "string" ? assigned.toLowerCase() : "";
  return toStatsLane(statsLaneToPosition(p) ?? "all");
}

const PARTICIPANT_ROLES: Readonly<Record<string, DraftRole>> = {
  TOP: "top",
  JUNGLE: "jungle",
  MIDDLE: "middle",
  BOTTOM: "bottom",
  UTILITY: "support",
};
const participantWord = (v: unknown): DraftRole | undefined => {
  const w = typeof v === "string" ? v.toUpperCase() : "";
  return Object.hasOwn(PARTICIPANT_ROLES, w) ? PARTICIPANT_ROLES[w] : undefined;
};
/** A match participant's role: `teamPosition`, else `individualPosition`. */
export function participantRole(p: { teamPosition?: unknown; individualPosition?: unknown }): DraftRole | undefined {
  return participantWord(p.teamPosition) ?? participantWord(p.individualPosition);
}

// ---------------------------------------------------------------- records

export interface TierRow {
  cid: number;
  lane: string;
  laneRate?: unknown;
  games?: unknown;
  winRate?: unknown;
  winRateDelta?: unknown;
}

/** A champion statistics reply as the analysis reads it (any other member is ignored). */
export type StatsReply = Obj;
export type SynergyReply = Obj;
export type OpponentBuildReply = Obj;

export interface DraftPick extends ChampSelectPick {
  lane: DraftRole | undefined;
  /** The champion statistics reply for its champion and lane, when it answers the request. */
  data?: StatsReply;
  /** Teammates only: the synergy reply, when it answers the request. */
  synergy?: SynergyReply;
}

export interface Sample {
  championId: number;
  winRate: unknown;
  games: unknown;
  delta2: unknown;
}

export interface ChampionPoolEntry {
  championId: number;
  games: number;
  lastPlayed: number;
}

export interface PickSuggestion {
  champion: ChampionListEntry;
  score: number;
  metaWinRate: number | null;
  matchupDelta: number | null;
  matchups: number;
  opponents: number;
  synergyDelta: number | null;
  synergies: number;
  teammates: number;
  played: ChampionPoolEntry | undefined;
}

export interface DamageMix {
  percentages: { physical: number; magic: number; true: number } | null;
  covered: number;
  picked: number;
}

export interface TeamSide {
  score: number | null;
  damage: DamageMix;
  metaCovered: number;
}

export interface TeamComparison {
  ours: TeamSide;
  theirs: TeamSide;
  estimate: number | null;
  complete: boolean;
  matchupCoverage: number;
}

// ---------------------------------------------------------------- lane inference

const laneValue = (rate: unknown) => Math.log(Math.max(0.01, finite(rate) ? rate : 0));

/**
 * Lanes for at most five picks: the client's positions as given, the rest by
 * the assignment of free roles with the largest product of lane rates.
 */
export function inferLanes(picks: readonly ChampSelectPick[], rows: readonly TierRow[], reserved?: DraftRole): DraftPick[] {
  const out: DraftPick[] = picks.slice(0, 5).map((p) => ({ ...p, lane: positionToRole(p.assignedPosition) }));
  const taken = new Set<string>(out.flatMap((p) => (p.lane ? [p.lane] : [])));
  if (reserved) taken.add(reserved);
  const rates = new Map<number, Map<string, unknown>>();
  for (const r of rows) {
    let m = rates.get(r.cid);
    if (!m) rates.set(r.cid, (m = new Map()));
    if (!m.has(r.lane)) m.set(r.lane, r.laneRate);
  }
  const candidates = out.filter((p) => p.lane === undefined && rates.has(p.championId));
  if (candidates.length === 0) return out;
  const free = draftRoles.filter((r) => !taken.has(r));

  let best = -Infinity;
  let bestRoles: DraftRole[] = [];
  const chosen: DraftRole[] = [];
  const used = new Set<DraftRole>();
  const search = (i: number, value: number) => {
    if (i === candidates.length || used.size === free.length) {
      if (value > best) {
        best = value;
        bestRoles = [...chosen];
      }
      return;
    }
    const m = rates.get(candidates[i].championId)!;
    for (const role of free) {
      if (used.has(role)) continue;
      used.add(role);
      chosen.push(role);
      search(i + 1, value + laneValue(m.get(role)));
      chosen.pop();
      used.delete(role);
    }
  };
  search(0, 0);
  candidates.forEach((c, i) => (c.lane = bestRoles[i]));
  return out;
}

// ---------------------------------------------------------------- meta and effects

/** A tier-list row's win rate, pulled towards 50 for small samples; null when it cannot be read. */
export function normalizedWinRate(row: TierRow | undefined): number | null {
  if (!row || !isPercentage(row.winRate) || !finite(row.winRateDelta) || !finite(row.games) || row.games <= 0) return null;
  const t = row.winRate - row.winRateDelta;
  if (!isPercentage(t)) return null;
  return 50 + ((t - 50) * row.games) / (row.games + 500);
}

/** The sample's delta, clamped and shrunk by its games; null when the sample is not usable. */
export function matchupEffect(sample: Partial<Sample> | undefined | null): number | null {
  if (!sample || !isPercentage(sample.winRate) || !finite(sample.games) || sample.games <= 0 || !finite(sample.delta2)) return null;
  return (clamp(sample.delta2, -15, 15) * sample.games) / (sample.games + 200);
}

const listSample = (entry: unknown): Sample | undefined => {
  const e = obj(entry);
  const id = idOf(e?.champion);
  if (!e || id === undefined) return undefined;
  return { championId: id, winRate: e.winRate, games: e.games, delta2: e.delta2 };
};

/** The role's `weakAgainst` then `strongAgainst`: from `matchupsByRole`, or the top-level lists for the reply's own lane. */
function roleLists(reply: StatsReply, lane: string): unknown[] {
  const byRole = obj(reply.matchupsByRole);
  let source: Obj | undefined;
  if (byRole) source = obj(Object.hasOwn(byRole, lane) ? byRole[lane] : undefined);
  else if (reply.lane === lane) source = reply;
  return source ? [...list(source.weakAgainst), ...list(source.strongAgainst)] : [];
}
const statsRows = (reply: StatsReply, lane: string): Obj[] => {
  const byRole = obj(reply.matchupStatsByRole);
  return list(byRole && Object.hasOwn(byRole, lane) ? byRole[lane] : undefined).flatMap((r) => (obj(r) ? [obj(r)!] : []));
};
const noDelta = (v: unknown) => v === undefined || v === null;

/** The sample of the reply's champion against `championId` playing `lane`. */
export function findMatchup(reply: StatsReply | undefined, championId: number, lane: DraftRole | undefined): Sample | undefined {
  if (!reply || !lane) return undefined;
  const stats = statsRows(reply, lane).find((r) => r.championId === championId);
  const listed = roleLists(reply, lane)
    .map(listSample)
    .find((s) => s?.championId === championId);
  let sample: Sample | undefined;
  if (stats) {
    sample = { championId, winRate: stats.winRate, games: stats.games, delta2: noDelta(stats.delta2) ? listed?.delta2 : stats.delta2 };
  } else sample = listed;
  if (!sample || !isPercentage(sample.winRate) || !finite(sample.games) || sample.games <= 0) return undefined;
  return sample;
}

/** Every sample a reply gives for opponents in `lane`, by champion id (the suggestion's map). */
export function sampleMap(reply: StatsReply | undefined, lane: DraftRole): Map<number, Sample> {
  const m = new Map<number, Sample>();
  if (!reply) return m;
  for (const e of roleLists(reply, lane)) {
    const s = listSample(e);
    if (s) m.set(s.championId, s);
  }
  for (const r of statsRows(reply, lane)) {
    if (!finite(r.championId)) continue;
    const before = m.get(r.championId);
    m.set(r.championId, {
      championId: r.championId,
      winRate: r.winRate,
      games: r.games,
      delta2: noDelta(r.delta2) ? before?.delta2 : r.delta2,
    });
  }
  return m;
}

// ---------------------------------------------------------------- suggestions

export interface SuggestionInput {
  role: DraftRole | undefined;
  rows: readonly TierRow[];
  champions: ReadonlyMap<number, ChampionListEntry>;
  enemies: readonly DraftPick[];
  allies: readonly DraftPick[];
  pool: readonly ChampionPoolEntry[];
  unavailableIds: readonly number[] | null | undefined;
  pickableIds: readonly number[] | null | undefined;
  favorableOnly: boolean;
}

export const MAX_SUGGESTIONS = 8;

export function scoreSuggestions(inp: SuggestionInput): PickSuggestion[] {
  const { role } = inp;
  if (!role) return [];
  const excluded = new Set<number>([...(inp.unavailableIds ?? []), ...inp.enemies.map((e) => e.championId), ...inp.allies.map((a) => a.championId)]);
  const allowed = Array.isArray(inp.pickableIds) ? new Set(inp.pickableIds) : null;
  const meta = new Map<number, TierRow>();
  for (const r of inp.rows) if (r.lane === role && finite(r.games) && r.games > 0) meta.set(r.cid, r);
  const pool = new Map(inp.pool.map((p) => [p.championId, p]));
  const candidates = [...meta.keys(), ...[...pool.keys()].filter((id) => !meta.has(id))];

  const enemies = inp.enemies.map((e) => ({ weight: e.lane === role ? 2 : 1, samples: sampleMap(e.data, role) }));
  const W = enemies.reduce((s, e) => s + e.weight, 0);
  const mates = inp.allies.map((a) => {
    const byRole = obj(a.synergy?.synergyStatsByRole);
    const m = new Map<number, Sample>();
    for (const r of list(byRole && Object.hasOwn(byRole, role) ? byRole[role] : undefined)) {
      const s = obj(r);
      if (s && finite(s.championId)) m.set(s.championId, { championId: s.championId, winRate: s.winRate, games: s.games, delta2: s.delta2 });
    }
    return m;
  });

  const out: PickSuggestion[] = [];
  for (const id of candidates) {
    const champion = inp.champions.get(id);
    if (!champion || excluded.has(id) || (allowed && !allowed.has(id))) continue;
    const m = normalizedWinRate(meta.get(id));
    let Sm = 0;
    let D = 0;
    let matchups = 0;
    for (const e of enemies) {
      const eff = matchupEffect(e.samples.get(id));
      if (eff === null) continue;
      Sm += -eff * e.weight;
      D += e.weight;
      matchups += 1;
    }
    let Ss = 0;
    let synergies = 0;
    for (const t of mates) {
      const s = matchupEffect(t.get(id));
      if (s === null) continue;
      Ss += s;
      synergies += 1;
    }
    const matchupDelta = D > 0 ? Sm / D : null;
    const synergyDelta = synergies > 0 ? Ss / synergies : null;
    if (m === null && matchupDelta === null && synergyDelta === null) continue;
    const played = pool.get(id);
    if (inp.favorableOnly && played && !(matchupDelta !== null && matchupDelta > 0)) continue;
    const bonus = played ? (4 * played.games) / (played.games + 5) : 0;
    const raw =
      50 + 5 * ((m ?? 50) - 50) + 4 * (W > 0 ? Sm / W : 0) + 4 * (mates.length > 0 ? Ss / mates.length : 0) + bonus;
    out.push({
      champion,
      score: clamp(raw, 0, 100),
      metaWinRate: m,
      matchupDelta,
      matchups,
      opponents: inp.enemies.length,
      synergyDelta,
      synergies,
      teammates: inp.allies.length,
      played,
    });
  }
  out.sort(
    (a, b) => b.score - a.score || b.matchups + b.synergies - (a.matchups + a.synergies) || a.champion.id - b.champion.id,
  );
  return out.slice(0, MAX_SUGGESTIONS);
}

// ---------------------------------------------------------------- team comparison

const statsOf = (pick: DraftPick) => obj(pick.data?.stats);

export function damageMix(picks: readonly DraftPick[]): DamageMix {
  const sum = { physical: 0, magic: 0, true: 0 };
  let covered = 0;
  for (const p of picks) {
    const d = obj(statsOf(p)?.damage);
    if (!d) continue;
    const { physical, magic } = d;
    const tr = d.true;
    if (!finite(physical) || !finite(magic) || !finite(tr) || physical < 0 || magic < 0 || tr < 0 || physical + magic + tr <= 0) continue;
    sum.physical += physical;
    sum.magic += magic;
    sum.true += tr;
    covered += 1;
  }
  const total = sum.physical + sum.magic + sum.true;
  return {
    percentages: total > 0 ? { physical: (sum.physical / total) * 100, magic: (sum.magic / total) * 100, true: (sum.true / total) * 100 } : null,
    covered,
    picked: picks.length,
  };
}

/** A pick's meta: its tier-list row, else its statistics reply's game average (finite games only). */
export function pickMeta(pick: DraftPick, rows: readonly TierRow[]): number | null {
  const row = rows.find((r) => r.cid === pick.championId && r.lane === pick.lane);
  const fromRow = normalizedWinRate(row);
  if (fromRow !== null) return fromRow;
  const s = statsOf(pick);
  const avg = s?.gameAverageWinRate;
  const games = s?.games;
  if (isPercentage(avg) && finite(games) && games > 0) return 50 + ((avg - 50) * games) / (games + 500);
  return null;
}

function compositionScore(metas: (number | null)[], damage: DamageMix, matchup: number | null): number | null {
  const known = metas.filter((m): m is number => m !== null);
  if (known.length === 0) return null;
  const mean = known.reduce((s, m) => s + m, 0) / known.length;
  let sum = clamp(50 + 5 * (mean - 50), 0, 100) * 0.55;
  let weight = 0.55;
  if (matchup !== null) {
    sum += clamp(50 + 5 * matchup, 0, 100) * 0.35;
    weight += 0.35;
  }
  if (damage.percentages && damage.covered === damage.picked) {
    sum += (100 - Math.abs(damage.percentages.physical - damage.percentages.magic)) * 0.1;
    weight += 0.1;
  }
  return roundHalfUp(sum / weight);
}

export function compareTeams(allies: readonly DraftPick[], enemies: readonly DraftPick[], rows: readonly TierRow[]): TeamComparison {
  const ourMetas = allies.map((p) => pickMeta(p, rows));
  const theirMetas = enemies.map((p) => pickMeta(p, rows));
  const ourDamage = damageMix(allies);
  const theirDamage = damageMix(enemies);
  let V = 0;
  let H = 0;
  let P = 0;
  for (const A of allies) {
    for (const E of enemies) {
      const weight = A.lane && E.lane && A.lane === E.lane ? 2 : 1;
      V += weight;
      const a = matchupEffect(findMatchup(A.data, E.championId, E.lane));
      const b = matchupEffect(findMatchup(E.data, A.championId, A.lane));
      if (a === null && b === null) continue;
      const effect = a !== null && b !== null ? (a - b) / 2 : a !== null ? a : -(b as number);
      H += effect * weight;
      P += weight;
    }
  }
  const g = P > 0 ? H / P : null;
  const complete = allies.length === 5 && enemies.length === 5;
  const enough = [...ourMetas, ...theirMetas].every((m) => m !== null) && V > 0 && P / V >= 0.6;
  const w = (ourMetas.reduce<number>((s, m) => s + ((m ?? 50) - 50), 0) - theirMetas.reduce<number>((s, m) => s + ((m ?? 50) - 50), 0)) / 5;
  const E = clamp(w + (H / 30) * 0.5, -15, 15);
  const estimate = complete && enough ? 50 + Math.sign(E) * roundHalfUp(Math.abs(E)) : null;
  return {
    ours: { score: compositionScore(ourMetas, ourDamage, g), damage: ourDamage, metaCovered: ourMetas.filter((m) => m !== null).length },
    theirs: {
      score: compositionScore(theirMetas, theirDamage, g === null ? null : -g),
      damage: theirDamage,
      metaCovered: theirMetas.filter((m) => m !== null).length,
    },
    // 0 stays 0 rather than -0 (a sign of 0 times 0).
    estimate: estimate === null ? null : estimate + 0,
    complete,
    matchupCoverage: V > 0 ? P / V : 0,
  };
}

// ---------------------------------------------------------------- requests and reply checks

/** An opponent-build request without its opponent: what every enemy shares. */
export interface OpponentBuildBase {
  champion: ChampionListEntry;
  lane: string;
  tier: string;
  region: string;
  patch: string;
}
export interface OpponentBuildRequestOf extends OpponentBuildBase {
  opponent: ChampionListEntry;
  opponentLane: string;
}
export interface SynergyRequestOf {
  champion: ChampionListEntry;
  lane: string;
  tier: string;
  region: string;
  patch: string;
}

export function isOpponentBuildFor(reply: unknown, req: OpponentBuildRequestOf): boolean {
  const r = obj(reply);
  if (!r) return false;
  const ev = obj(r.evidence);
  return (
    r.queue === "ranked" &&
    idOf(r.champion) === req.champion.id &&
    idOf(r.opponent) === req.opponent.id &&
    r.lane === req.lane &&
    r.opponentLane === req.opponentLane &&
    r.tier === req.tier &&
    r.region === req.region &&
    r.patch === req.patch &&
    ev?.scope === "single-opponent" &&
    ev?.selection === "most-common" &&
    Array.isArray(r.slots)
  );
}

export function isSynergyFor(reply: unknown, req: SynergyRequestOf): boolean {
  const r = obj(reply);
  return (
    !!r &&
    r.queue === "ranked" &&
    idOf(r.champion) === req.champion.id &&
    r.lane === req.lane &&
    r.tier === req.tier &&
    r.region === req.region &&
    r.patch === req.patch &&
    obj(r.synergyStatsByRole) !== undefined
  );
}

/** A champion statistics reply is used for a pick only when it answers that pick under the filters. */
export function isStatsFor(
  reply: unknown,
  pick: { championId: number; lane: string | undefined },
  tier: string,
  region: string,
  patch: string | undefined,
): boolean {
  const r = obj(reply);
  return (
    !!r &&
    idOf(r.champion) === pick.championId &&
    r.lane === pick.lane &&
    r.queue === "ranked" &&
    r.tier === tier &&
    r.region === region &&
    (patch === undefined || r.patch === patch)
  );
}

// ---------------------------------------------------------------- opponent items

export interface ItemSample {
  opponent: ChampionListEntry;
  lane: string;
  games: number;
  cohortGames: number;
}
export interface RankedItem {
  item: { id: number; name: string };
  score: number;
  samples: ItemSample[];
}
export interface RankedSlot {
  slot: number;
  options: RankedItem[];
}
export interface OpponentEntry {
  opponent: ChampionListEntry;
  opponentLane: string;
  data: unknown;
}

const isSlotNumber = (v: unknown): v is number => Number.isInteger(v) && (v as number) >= 1 && (v as number) <= 6;

/** The option lists of one reply's slots, with the slot checks applied (the single-enemy view uses them too). */
export function replySlots(reply: unknown): { slot: number; options: Obj[] }[] {
  return list(obj(reply)?.slots).flatMap((s) => {
    const o = obj(s);
    if (!o || !isSlotNumber(o.slot)) return [];
    return [{ slot: o.slot, options: list(o.options).flatMap((x) => (obj(x) ? [obj(x)!] : [])) }];
  });
}

export function aggregateOpponentItems(base: OpponentBuildBase, entries: readonly OpponentEntry[]): RankedSlot[] {
  const seen = new Set<string>();
  const slots = new Map<number, Map<number, RankedItem>>();
  for (const entry of entries) {
    const req: OpponentBuildRequestOf = { ...base, opponent: entry.opponent, opponentLane: entry.opponentLane };
    if (!isOpponentBuildFor(entry.data, req)) continue;
    const reply = entry.data as Obj;
    const p = obj(reply.matchup)?.games;
    if (!Number.isInteger(p) || (p as number) < 1) continue;
    const pair = `${entry.opponent.id}:${entry.opponentLane}`;
    if (seen.has(pair)) continue;
    seen.add(pair);
    const counted = new Set<string>();
    for (const { slot, options } of replySlots(reply)) {
      for (const o of options) {
        const item = obj(o.item);
        const id = item?.id;
        const w = o.games;
        if (!Number.isInteger(id) || (id as number) <= 0 || !Number.isInteger(w) || (w as number) <= 0 || (w as number) > (p as number)) continue;
        const key = `${slot}:${id as number}`;
        if (counted.has(key)) continue;
        counted.add(key);
        let bySlot = slots.get(slot);
        if (!bySlot) slots.set(slot, (bySlot = new Map()));
        let ranked = bySlot.get(id as number);
        if (!ranked) {
          ranked = { item: { id: id as number, name: typeof item!.name === "string" ? item!.name : "" }, score: 0, samples: [] };
          bySlot.set(id as number, ranked);
        }
        const games = w as number;
        ranked.score += (games / (p as number)) * (games / (games + 200));
        ranked.samples.push({ opponent: entry.opponent, lane: entry.opponentLane, games, cohortGames: p as number });
      }
    }
  }
  return [...slots.keys()]
    .sort((a, b) => a - b)
    .map((slot) => ({
      slot,
      options: [...slots.get(slot)!.values()]
        .sort((a, b) => b.score - a.score || b.samples.length - a.samples.length || a.item.id - b.item.id)
        .slice(0, 3),
    }));
}

// ---------------------------------------------------------------- champion pool

const POOL_QUEUES = new Set([400, 420, 430, 440, 480, 490, 700]);

export function championPoolFromMatches(matches: readonly MatchDto[], puuid: string | undefined, role: DraftRole | undefined): ChampionPoolEntry[] {
  if (!puuid || !role) return [];
  const seen = new Set<string>();
  const pool = new Map<number, ChampionPoolEntry>();
  for (const m of matches) {
    const id = obj(m)?.metadata ? obj(obj(m)!.metadata)?.matchId : undefined;
    if (typeof id === "string") {
      if (seen.has(id)) continue;
      seen.add(id);
    }
    const info = obj(obj(m)?.info);
    if (!info || info.gameMode !== "CLASSIC" || info.gameType !== "MATCHED_GAME" || !POOL_QUEUES.has(info.queueId as number)) continue;
    if (!finite(info.gameDuration) || info.gameDuration < 300) continue;
    const me = list(info.participants)
      .map(obj)
      .find((p) => p?.puuid === puuid);
    if (!me || !finite(me.championId) || me.championId <= 0 || me.gameEndedInEarlySurrender === true) continue;
    if (participantRole(me) !== role) continue;
    const created = finite(info.gameCreation) ? info.gameCreation : 0;
    const entry = pool.get(me.championId);
    if (entry) {
      entry.games += 1;
      entry.lastPlayed = Math.max(entry.lastPlayed, created);
    } else pool.set(me.championId, { championId: me.championId, games: 1, lastPlayed: created });
  }
  return [...pool.values()].sort((a, b) => b.games - a.games || b.lastPlayed - a.lastPlayed);
}
