// A whole ranked draft for the double: fifty champions with tier-list rows
// (one flex champion with rows in two lanes, one without any row), the
// statistics relay's replies built from each request (so every reply echoes
// the champion, lanes, tier, region and patch it was asked for), fifty
// matches giving the local player a forty-champion middle-lane pool, and the
// snapshots of the draft step by step. Numbers are made up but realistic in
// size; a few are set by hand so that the panels show values computed by hand
// (Orianna's 64 tile: meta 51.0, Syndra's -1.5 against her, Aatrox's +1.5
// synergy, five pool games).
import type {
  ChampSelectPick,
  ChampSelectSnapshot,
  ChampionBuild,
  ChampionListEntry,
  ChampionSynergy,
  MatchDto,
  MatchupStat,
  OpponentBuild,
  TierList,
  TierListRow,
} from "../../src/bridge/types";
import { backendTexts } from "../../src/bridge/messages";
import { championBuild, currentSummoner } from "./fixtures";

type Role = "top" | "jungle" | "middle" | "bottom" | "support";
const ROLES: Role[] = ["top", "jungle", "middle", "bottom", "support"];

// id, name, slug, main lane (none: no tier-list row at all)
const CHAMPIONS: [number, string, string, Role | null][] = [
  [266, "Aatrox", "aatrox", "top"],
  [64, "Lee Sin", "leesin", "jungle"],
  [103, "Ahri", "ahri", "middle"],
  [222, "Jinx", "jinx", "bottom"],
  [412, "Thresh", "thresh", null],
  [157, "Yasuo", "yasuo", "middle"],
  [234, "Viego", "viego", "jungle"],
  [134, "Syndra", "syndra", "middle"],
  [145, "Kai'Sa", "kaisa", "bottom"],
  [111, "Nautilus", "nautilus", "support"],
  [61, "Orianna", "orianna", "middle"],
  [1, "Annie", "annie", "middle"],
  [7, "LeBlanc", "leblanc", "middle"],
  [4, "Twisted Fate", "twistedfate", "middle"],
  [38, "Kassadin", "kassadin", "middle"],
  [112, "Viktor", "viktor", "middle"],
  [517, "Sylas", "sylas", "middle"],
  [777, "Yone", "yone", "middle"],
  [238, "Zed", "zed", "middle"],
  [84, "Akali", "akali", "middle"],
  [91, "Talon", "talon", "middle"],
  [245, "Ekko", "ekko", "middle"],
  [13, "Ryze", "ryze", "middle"],
  [268, "Azir", "azir", "middle"],
  [55, "Katarina", "katarina", "middle"],
  [69, "Cassiopeia", "cassiopeia", "middle"],
  [8, "Vladimir", "vladimir", "middle"],
  [90, "Malzahar", "malzahar", "middle"],
  [127, "Lissandra", "lissandra", "middle"],
  [131, "Diana", "diana", "middle"],
  [163, "Taliyah", "taliyah", "middle"],
  [711, "Vex", "vex", "middle"],
  [910, "Hwei", "hwei", "middle"],
  [99, "Lux", "lux", "middle"],
  [50, "Swain", "swain", "middle"],
  [126, "Jayce", "jayce", "middle"],
  [105, "Fizz", "fizz", "middle"],
  [30, "Karthus", "karthus", "middle"],
  [101, "Xerath", "xerath", "middle"],
  [34, "Anivia", "anivia", "middle"],
  [115, "Ziggs", "ziggs", "middle"],
  [136, "Aurelion Sol", "aurelionsol", "middle"],
  [86, "Garen", "garen", "top"],
  [122, "Darius", "darius", "top"],
  [24, "Jax", "jax", "top"],
  [121, "Kha'Zix", "khazix", "jungle"],
  [81, "Ezreal", "ezreal", "bottom"],
  [89, "Leona", "leona", "support"],
  [555, "Pyke", "pyke", "support"],
  [350, "Yuumi", "yuumi", "support"],
];

export const draftChampionList: ChampionListEntry[] = CHAMPIONS.map(([id, name, slug]) => ({ id, name, slug }));
const bySlug = new Map(draftChampionList.map((c) => [c.slug, c]));
const byId = new Map(draftChampionList.map((c) => [c.id, c]));

export const DRAFT_PATCH = "15.12";
const ORIANNA = 61;

/** A fixed number in [0, 1) for a pair of integers. */
const mix = (a: number, b: number) => {
  let h = (Math.imul(a | 0, 0x9e3779b1) ^ Math.imul((b | 0) + 0x7f4a7c15, 0x85ebca6b)) >>> 0;
  h = Math.imul(h ^ (h >>> 15), 0x2c1b3c6d) >>> 0;
  return ((h ^ (h >>> 13)) >>> 0) / 2 ** 32;
};
const round1 = (v: number) => Math.round(v * 100) / 100;

function rowsFor(id: number, name: string, slug: string, lane: Role | null): TierListRow[] {
  if (lane === null) return [];
  const row = (l: Role, laneRate: number): TierListRow => {
    const r = mix(id, ROLES.indexOf(l));
    return {
      cid: id, name, slug, rank: 0, tier: Math.floor(r * 9), lane: l,
      winRate: round1(48 + r * 5), winRateDelta: round1(-1.5 + r * 3.2), pickRate: round1(1 + r * 12), banRate: round1(r * 9),
      games: 4000 + Math.floor(r * 150_000), laneRate,
    };
  };
  if (id === 157) return [row("top", 38), row("middle", 55)];
  if (id === ORIANNA) return [{ ...row("middle", 97.3), winRate: 53, winRateDelta: 1, games: 500 }];
  return [row(lane, 80 + Math.floor(mix(id, 9) * 18))];
}

export const draftTierRows: TierListRow[] = CHAMPIONS.flatMap(([id, name, slug, lane]) => rowsFor(id, name, slug, lane));

export function draftTierList(args: { tier?: string | null; region?: string | null; lane?: string | null }): TierList {
  const lane = args.lane ?? undefined;
  const rows = draftTierRows.filter((r) => lane === undefined || lane === "all" || r.lane === lane);
  return {
    champions: rows.map((r, i) => ({ ...r, rank: i + 1 })),
    totalGames: rows.reduce((s, r) => s + r.games, 0),
    avgWinRate: 50.3,
    patch: DRAFT_PATCH,
  };
}

const noStatsFor = (x: number, y: number, role: Role) =>
  // Orianna in the middle lane has exactly the samples set by hand below.
  (y === ORIANNA && role === "middle") || x === y;

function matchupStats(x: number, role: Role): MatchupStat[] {
  const out: MatchupStat[] = [];
  for (const [y] of CHAMPIONS) {
    if (noStatsFor(x, y, role)) continue;
    const r = mix(x * 7 + ROLES.indexOf(role), y);
    const delta2 = round1(-4 + r * 8);
    out.push({ championId: y, winRate: round1(50 + delta2 / 2), games: 300 + Math.floor(mix(y, x) * 2700), delta2 });
  }
  // Syndra against Orianna in the middle lane: delta2 -3 over 200 games.
  if (x === 134 && role === "middle") out.push({ championId: ORIANNA, winRate: 48, games: 200, delta2: -3 });
  return out;
}

/** The champion page of any champion, for the lane and filters asked. */
export function draftChampion(args: { slug: string; queue?: string | null; tier?: string | null; region?: string | null; lane?: string | null }): ChampionBuild {
  const c = bySlug.get(args.slug);
  if (!c) throw backendTexts.statsRelay(`/champion/${args.slug}`, 404, "no such champion");
  const r = mix(c.id, 77);
  const physical = Math.floor(3000 + mix(c.id, 1) * 18_000);
  const magic = Math.floor(2000 + mix(c.id, 2) * 18_000);
  const matchupStatsByRole = Object.fromEntries(ROLES.map((role) => [role, matchupStats(c.id, role)]));
  const listOf = (role: Role, sign: number) =>
    matchupStatsByRole[role]
      .filter((s) => Math.sign(s.delta2) === sign)
      .slice(0, 6)
      .map((s) => ({ champion: byId.get(s.championId)!, lane: role, winRate: s.winRate, games: s.games, delta2: s.delta2 }));
  return {
    ...championBuild,
    champion: { id: c.id, name: c.name },
    queue: args.queue ?? "ranked",
    lane: args.lane ?? "all",
    tier: args.tier ?? "emerald_plus",
    region: args.region ?? "global",
    patch: DRAFT_PATCH,
    updatedAt: `2025-06-0${1 + (c.id % 9)}T00:00:00Z`,
    stats: {
      winRate: round1(48 + r * 5), pickRate: round1(1 + r * 12), banRate: round1(r * 9), rank: 1 + (c.id % 40), rankTotal: 61,
      games: 4000 + Math.floor(r * 150_000), tierGrade: "A", gameAverageWinRate: 50.6,
      damage: { physical, magic, true: Math.floor(mix(c.id, 3) * 2500) },
    },
    strongAgainst: listOf((args.lane as Role) ?? "middle", 1),
    weakAgainst: listOf((args.lane as Role) ?? "middle", -1),
    matchupsByRole: Object.fromEntries(ROLES.map((role) => [role, { strongAgainst: listOf(role, 1), weakAgainst: listOf(role, -1) }])),
    matchupStatsByRole,
  };
}

export function draftSynergy(args: { request: { slug: string; tier: string; region: string; lane: string; patch: string } }): ChampionSynergy {
  const { slug, tier, region, lane, patch } = args.request;
  const c = bySlug.get(slug);
  if (!c) throw backendTexts.statsRelay(`/champion/${slug}/synergy`, 404, "no such champion");
  const synergyStatsByRole = Object.fromEntries(
    ROLES.map((role) => {
      const rows: MatchupStat[] = [];
      for (const [y] of CHAMPIONS) {
        if (y === c.id || (y === ORIANNA && role === "middle")) continue;
        const delta2 = round1(-3 + mix(c.id * 11 + ROLES.indexOf(role), y) * 6);
        rows.push({ championId: y, winRate: round1(50 + delta2 / 2), games: 250 + Math.floor(mix(y, c.id * 3) * 2000), delta2 });
      }
      // Aatrox with Orianna in the middle lane: delta2 2 over 600 games.
      if (c.id === 266 && role === "middle") rows.push({ championId: ORIANNA, winRate: 53, games: 600, delta2: 2 });
      return [role, rows];
    }),
  );
  return { queue: "ranked", champion: { id: c.id }, lane, tier, region, patch, synergyStatsByRole };
}

const ITEMS: [number, string][] = [
  [6655, "Luden's Companion"], [3157, "Zhonya's Hourglass"], [3089, "Rabadon's Deathcap"], [3135, "Void Staff"],
  [4645, "Shadowflame"], [3020, "Sorcerer's Shoes"], [3165, "Morellonomicon"], [3102, "Banshee's Veil"],
  [4629, "Cosmic Drive"], [3116, "Rylai's Crystal Scepter"], [3111, "Mercury's Treads"], [6653, "Liandry's Torment"],
];

export function draftOpponentBuild(args: {
  request: { slug: string; opponent: string; tier: string; region: string; lane: string; opponentLane: string; patch: string };
}): OpponentBuild {
  const q = args.request;
  const c = bySlug.get(q.slug);
  const o = bySlug.get(q.opponent);
  if (!c || !o) throw backendTexts.statsRelay(`/champion/${q.slug}/vs/${q.opponent}/build`, 404, "no such champion");
  const games = 400 + Math.floor(mix(c.id, o.id) * 2400);
  const slots = [1, 2, 3, 4, 5, 6].map((slot) => {
    const options = [0, 1, 2, 3].map((k) => {
      const [id, name] = ITEMS[Math.floor(mix(o.id * 13 + slot, k) * ITEMS.length)];
      const share = [0.55, 0.22, 0.12, 0.06][k] * (1 - slot * 0.08);
      const n = Math.max(1, Math.floor(games * share));
      const wr = round1(46 + mix(id, o.id + slot) * 10);
      const half = round1(98 / Math.sqrt(n));
      return { item: { id, name }, games: n, winRate: wr, winRateInterval: [round1(wr - half), round1(wr + half)] as [number, number] };
    });
    return { slot, options };
  });
  return {
    queue: "ranked", champion: { id: c.id }, opponent: { id: o.id }, lane: q.lane, opponentLane: q.opponentLane, tier: q.tier,
    region: q.region, patch: q.patch, evidence: { scope: "single-opponent", selection: "most-common" }, matchup: { games }, slots,
  };
}

// ---------------------------------------------------------------- the player's matches

const POOL_ORDER = CHAMPIONS.map(([id]) => id).filter((id) => ![103, 266, 64, 222, 412, 157, 234, 134, 145, 111].includes(id)).slice(0, 40);

/** Fifty middle-lane matches of the current player: Orianna five times, nine others twice... forty champions in all. */
export const draftMatches: MatchDto[] = (() => {
  const games: number[] = [];
  games.push(...Array<number>(5).fill(ORIANNA));
  for (const id of POOL_ORDER) if (id !== ORIANNA) games.push(id);
  while (games.length < 50) games.push(POOL_ORDER[games.length % 9 + 1]);
  const me = currentSummoner.puuid;
  return games.slice(0, 50).map((championId, i) => ({
    metadata: { matchId: `EUW1_71000${String(i).padStart(5, "0")}`, participants: [me] },
    info: {
      gameDuration: 1500 + (i % 7) * 120,
      gameMode: "CLASSIC",
      gameType: "MATCHED_GAME",
      queueId: 420,
      gameCreation: 1_717_000_000_000 - i * 3_600_000,
      gameEndTimestamp: null,
      participants: [
        {
          puuid: me, summonerName: "", riotIdGameName: currentSummoner.gameName, riotIdTagline: currentSummoner.tagLine,
          championId, championName: byId.get(championId)?.name ?? "", teamPosition: "MIDDLE", individualPosition: "MIDDLE",
          gameEndedInEarlySurrender: false, champLevel: 16, teamId: 100, win: i % 3 !== 0, kills: 6, deaths: 4, assists: 7,
          totalMinionsKilled: 210, neutralMinionsKilled: 8, item0: 6655, item1: 3020, item2: 3157, item3: 0, item4: 0, item5: 0,
          item6: 3340, summoner1Id: 4, summoner2Id: 14, roleBoundItem: 0, perks: { styles: [] }, visionScore: 20,
          totalDamageDealtToChampions: 25_000, goldEarned: 12_000,
        },
      ],
    },
  }));
})();

export function draftMatchPage(args: { start?: number | null; count?: number | null }): MatchDto[] {
  const start = args.start ?? 0;
  return draftMatches.slice(start, start + (args.count ?? 20));
}

// ---------------------------------------------------------------- the draft, step by step

const base: ChampSelectSnapshot = {
  phase: "ChampSelect", queueId: 420, gameMode: "CLASSIC", localCellId: 2, championId: 0, championPickIntent: 0,
  canHoverChampion: true, pickLockedIn: false, assignedPosition: "middle", spell1Id: 4, spell2Id: 14, enemyPicks: [], allyPicks: [],
  bannedChampionIds: [], myTeamBans: [], theirTeamBans: [], unavailableChampionIds: [], pickableChampionIds: null,
};
const ally = (cellId: number, championId: number, assignedPosition: string): ChampSelectPick => ({ cellId, championId, assignedPosition });
const enemy = (cellId: number, championId: number): ChampSelectPick => ({ cellId, championId, assignedPosition: "" });
const bans = { bannedChampionIds: [86, 238, 555, 122, 350, 91, 121, 24], myTeamBans: [86, 238, 555, 122], theirTeamBans: [350, 91, 121, 24] };

function step(patch: Partial<ChampSelectSnapshot>): ChampSelectSnapshot {
  const s = { ...base, ...bans, ...patch };
  const taken = [...s.allyPicks, ...s.enemyPicks].map((p) => p.championId);
  return { ...s, unavailableChampionIds: [...s.bannedChampionIds, ...taken].sort((a, b) => a - b) };
}

const A = [ally(0, 266, "top"), ally(1, 64, "jungle"), ally(3, 222, "bottom"), ally(4, 412, "utility")];
const SWAPPED = [ally(0, 64, "top"), ally(1, 266, "jungle"), A[2], A[3]];
const E = [enemy(5, 134), enemy(6, 234), enemy(7, 157), enemy(8, 145), enemy(9, 111)];

/** The draft as the client shows it, one snapshot per step. */
export const fullDraftSteps: { name: string; snapshot: ChampSelectSnapshot }[] = [
  { name: "start", snapshot: { ...base } },
  { name: "bans", snapshot: step({}) },
  { name: "pick 1", snapshot: step({ allyPicks: A.slice(0, 1) }) },
  { name: "pick 2-3", snapshot: step({ allyPicks: A.slice(0, 1), enemyPicks: E.slice(0, 2) }) },
  { name: "pick 4", snapshot: step({ allyPicks: A.slice(0, 2), enemyPicks: E.slice(0, 2) }) },
  { name: "hover", snapshot: step({ allyPicks: A.slice(0, 2), enemyPicks: E.slice(0, 2), championPickIntent: 103 }) },
  { name: "pick 5", snapshot: step({ allyPicks: A.slice(0, 2), enemyPicks: E.slice(0, 2), championId: 103, canHoverChampion: false }) },
  { name: "pick 6-7", snapshot: step({ allyPicks: A.slice(0, 2), enemyPicks: E.slice(0, 4), championId: 103, canHoverChampion: false }) },
  { name: "pick 8-9", snapshot: step({ allyPicks: A, enemyPicks: E.slice(0, 4), championId: 103, canHoverChampion: false }) },
  { name: "pick 10", snapshot: step({ allyPicks: A, enemyPicks: E, championId: 103, canHoverChampion: false }) },
  // The top and jungle players trade champions: Lee Sin goes top, Aatrox jungle.
  { name: "lane swap", snapshot: step({ allyPicks: SWAPPED, enemyPicks: E, championId: 103, canHoverChampion: false }) },
  { name: "lock-in", snapshot: step({ allyPicks: SWAPPED, enemyPicks: E, championId: 103, canHoverChampion: false, pickLockedIn: true }) },
];

/** The double's statistics answers for this draft (a `world` of the double). */
export const fullDraftAnswers = {
  lolalytics_list_champions: () => draftChampionList,
  lolalytics_get_tierlist: draftTierList,
  lolalytics_get_champion: draftChampion,
  lolalytics_get_opponent_build: draftOpponentBuild,
  lolalytics_get_champion_synergy: draftSynergy,
  api_get_matches_by_puuid: draftMatchPage,
};
