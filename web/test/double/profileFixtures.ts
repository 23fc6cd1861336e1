// A player's recent games and a tier list of real size, for the profile and
// tier list screens: 25 matches built from the real match records in
// tests/data/real (ranked solo, ARAM, an 11.9 clash game whose duration is
// in milliseconds, an arena game with Hangul Riot IDs), windowed by `start`,
// `count` and `queue` as the relay does; and 170 champions in five lanes.
import arenaJson from "../../../tests/data/real/riot-match-v5_KR_8322458588_arena-1750_16.15.json";
import aramJson from "../../../tests/data/real/riot-match-v5_JP1_518347273_aram-450_15.13.json";
import clashJson from "../../../tests/data/real/riot-match-v5_NA1_3891319810_clash-700_11.9_duration-in-ms.json";
import soloJson from "../../../tests/data/real/riot-match-v5_JP1_517549376_ranked-solo-420_15.12.json";
import frameJson from "../../e2e/data/frame.json";
import type { MatchDto, MatchParticipant, TierList, TierListRow } from "../../src/bridge/types";

const samples = {
  solo: soloJson as unknown as MatchDto,
  aram: aramJson as unknown as MatchDto,
  clash: clashJson as unknown as MatchDto,
  arena: arenaJson as unknown as MatchDto,
};

/** A Riot ID holding every character a path segment must carry encoded, on the enemy team of the newest game. */
export const awkwardRiotId = { gameName: "Slash/Per%cent#Hash?", tagLine: "ü?#1" };

// What the back end fills in for members an older record lacks.
const TEXT_MEMBERS = ["summonerName", "riotIdGameName", "riotIdTagline", "teamPosition", "individualPosition"] as const;
const NUMBER_MEMBERS = ["roleBoundItem", "item0", "item1", "item2", "item3", "item4", "item5", "item6", "totalMinionsKilled"] as const;

function normalised(p: MatchParticipant): MatchParticipant {
  const out = { ...p } as Record<string, unknown>;
  for (const k of TEXT_MEMBERS) if (typeof out[k] !== "string") out[k] = "";
  for (const k of NUMBER_MEMBERS) if (typeof out[k] !== "number") out[k] = 0;
  return out as unknown as MatchParticipant;
}

/** Games by kind, newest first: 20 ranked solo, then the others among them. */
const PLAN: (keyof typeof samples)[] = [
  "solo", "solo", "aram", "solo", "solo", "solo", "arena", "solo", "solo", "solo",
  "solo", "solo", "aram", "solo", "solo", "solo", "solo", "clash", "solo", "solo",
  "solo", "solo", "solo", "aram", "solo",
];

const HOUR = 3_600_000;

/**
 * The 25 games of the player `puuid`, newest first, ending one to fifty
 * hours before `now`. The player takes a different seat in each game; the
 * 11.9 game keeps its end time missing.
 */
export function profileMatches(puuid: string, now: number = Date.now()): MatchDto[] {
  return PLAN.map((kind, i) => {
    const base = samples[kind];
    const participants = base.info.participants.map(normalised);
    const seat = (i * 3) % participants.length;
    const me = participants[seat];
    participants[seat] = { ...me, puuid, win: i % 3 !== 1 ? me.win : !me.win };
    if (i === 0) {
      const other = participants.findIndex((p) => p.teamId !== participants[seat].teamId);
      if (other >= 0) participants[other] = { ...participants[other], riotIdGameName: awkwardRiotId.gameName, riotIdTagline: awkwardRiotId.tagLine };
    }
    const ended = now - (i * 2 + 1) * HOUR;
    const length = base.info.gameEndTimestamp == null ? Math.floor(base.info.gameDuration / 1000) : base.info.gameDuration;
    return {
      metadata: { matchId: `${base.metadata.matchId}_${String(i).padStart(2, "0")}`, participants: participants.map((p) => p.puuid) },
      info: {
        ...base.info,
        gameCreation: ended - length * 1000,
        gameEndTimestamp: base.info.gameEndTimestamp == null ? null : ended,
        participants,
      },
    };
  });
}

/** One page as the relay answers it: the player's games of the queue asked for (all without one), from `start`, at most `count`. */
export function matchWindow(args: { puuid?: string; start?: number; count?: number; queue?: number }, now?: number): MatchDto[] {
  const start = Math.max(0, Math.floor(args.start ?? 0));
  const count = Math.max(0, Math.floor(args.count ?? 20));
  const all = profileMatches(args.puuid ?? "", now);
  const list = typeof args.queue === "number" ? all.filter((m) => m.info.queueId === args.queue) : all;
  return list.slice(start, start + count);
}

// A small fixed generator: the same rows on every run.
function random(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
}

const LANES = ["top", "jungle", "middle", "bottom", "support"] as const;
const round2 = (v: number) => Math.round(v * 100) / 100;

/** Every champion in every lane (850 rows when lane is "all"), or the rows of one lane. */
export function largeTierList(lane?: string): TierList {
  const next = random(16);
  const champions: TierListRow[] = [];
  for (const l of LANES) {
    for (const c of frameJson.champions) {
      const winRate = round2(45 + next() * 10);
      champions.push({
        cid: c.id,
        name: c.name,
        slug: c.slug,
        rank: 0,
        tier: Math.floor(next() * 18),
        lane: l,
        winRate,
        winRateDelta: round2(winRate - 50),
        pickRate: round2(next() * 15),
        banRate: round2(next() * 20),
        games: Math.floor(next() * 90_000) + 200,
        laneRate: round2(next() * 100),
      });
    }
  }
  const rows = lane === undefined ? champions : champions.filter((r) => r.lane === lane);
  rows.sort((a, b) => b.winRate - a.winRate);
  rows.forEach((r, i) => (r.rank = i + 1));
  return { champions: rows, totalGames: rows.reduce((n, r) => n + r.games, 0), avgWinRate: 50.12, patch: "15.12" };
}
