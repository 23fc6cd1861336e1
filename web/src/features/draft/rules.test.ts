import { describe, expect, it } from "vitest";
import type { ChampSelectPick, ChampionListEntry, MatchDto } from "../../bridge/types";
import {
  aggregateOpponentItems,
  championPoolFromMatches,
  compareTeams,
  damageMix,
  findMatchup,
  inferLanes,
  isOpponentBuildFor,
  isSynergyFor,
  isStatsFor,
  matchupEffect,
  normalizedWinRate,
  scoreSuggestions,
  type DraftPick,
  type OpponentBuildBase,
  type SuggestionInput,
  type TierRow,
} from "./rules";

const champ = (id: number): ChampionListEntry => ({ id, name: `C${id}`, slug: `c${id}` });
const champions = new Map([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 21, 22, 30, 31].map((id) => [id, champ(id)]));
const pick = (cellId: number, championId: number, assignedPosition = ""): ChampSelectPick => ({ cellId, championId, assignedPosition });
const row = (cid: number, lane: string, extra: Partial<TierRow> = {}): TierRow => ({
  cid,
  lane,
  laneRate: 50,
  games: 1000,
  winRate: 50,
  winRateDelta: 0,
  ...extra,
});

describe("normalizedWinRate", () => {
  it.each([
    ["t = 53 - 1 = 52; 50 + 2 x 500/1000 = 51.0 (t = winRate would give 51.5)", { winRate: 53, winRateDelta: 1, games: 500 }, 51],
    ["negative delta: t = 48 + 2 = 50 -> 50", { winRate: 48, winRateDelta: -2, games: 500 }, 50],
    ["no games", { games: 0 }, null],
    ["games not finite", { games: Number.NaN }, null],
    ["games missing", { games: undefined }, null],
    ["win rate above 100", { winRate: 101 }, null],
    ["delta not finite", { winRateDelta: Infinity }, null],
    ["t outside 0..100: 99 - (-2) = 101", { winRate: 99, winRateDelta: -2 }, null],
  ] as const)("%s", (_name, extra, want) => {
    const got = normalizedWinRate(row(1, "middle", extra as Partial<TierRow>));
    if (want === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(want, 9);
  });
  it("no row gives none", () => expect(normalizedWinRate(undefined)).toBeNull());
});

describe("matchupEffect", () => {
  it.each([
    ["delta2 -3, 200 games: -3 x 200/400 = -1.5", { winRate: 48, games: 200, delta2: -3 }, -1.5],
    ["delta2 20 clamps to 15, 200 games: 15 x 0.5 = 7.5", { winRate: 60, games: 200, delta2: 20 }, 7.5],
    ["delta2 -40 clamps to -15, 600 games: -15 x 0.75 = -11.25", { winRate: 40, games: 600, delta2: -40 }, -11.25],
    ["no games", { winRate: 50, games: 0, delta2: 2 }, null],
    ["win rate not a percentage", { winRate: -1, games: 10, delta2: 2 }, null],
    ["delta2 null", { winRate: 50, games: 10, delta2: null }, null],
  ] as const)("%s", (_name, sample, want) => {
    const got = matchupEffect(sample as never);
    if (want === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(want, 9);
  });
});

describe("inferLanes", () => {
  it.each([
    {
      name: "no candidates: positions kept, the rest none",
      picks: [pick(5, 1, "TOP"), pick(6, 99)],
      rows: [row(2, "top")],
      reserved: undefined,
      want: ["top", undefined],
    },
    {
      // 1 top 0.6 / mid 0.4; 2 top 0.9 / mid 0.1. Each alone prefers top, but
      // ln(.4)+ln(.9) = -1.02 beats ln(.6)+ln(.1) = -2.81: 1 mid, 2 top.
      name: "largest product over all wins even when a pick loses its own best lane",
      picks: [pick(5, 1), pick(6, 2)],
      rows: [row(1, "top", { laneRate: 0.6 }), row(1, "middle", { laneRate: 0.4 }), row(2, "top", { laneRate: 0.9 }), row(2, "middle", { laneRate: 0.1 })],
      reserved: undefined,
      want: ["middle", "top"],
    },
    {
      name: "equal values: the earlier pick takes the earlier role",
      picks: [pick(5, 1), pick(6, 2)],
      rows: [row(1, "jungle", { laneRate: 1 }), row(1, "top", { laneRate: 1 }), row(2, "top", { laneRate: 1 }), row(2, "jungle", { laneRate: 1 })],
      reserved: undefined,
      want: ["top", "jungle"],
    },
    {
      name: "a champion without any row stays without a lane; a given position is never changed",
      picks: [pick(5, 1, "middle"), pick(6, 99), pick(7, 2, "middle")],
      rows: [row(2, "top", { laneRate: 90 })],
      reserved: undefined,
      want: ["middle", undefined, "middle"],
    },
    {
      name: "the reserved role is never inferred for a teammate",
      picks: [pick(0, 1)],
      rows: [row(1, "middle", { laneRate: 99 }), row(1, "top", { laneRate: 1 })],
      reserved: "middle" as const,
      want: ["top"],
    },
    {
      name: "rate 0, a missing row and a missing rate weigh alike (ln 0.01): order decides",
      picks: [pick(5, 1), pick(6, 2)],
      rows: [row(1, "bottom", { laneRate: 0 }), row(2, "top", { laneRate: undefined })],
      reserved: undefined,
      want: ["top", "jungle"],
    },
    {
      name: "more candidates than free roles: the last get none",
      picks: [pick(5, 1, "top"), pick(6, 2, "jungle"), pick(7, 3, "middle"), pick(8, 4), pick(9, 5), pick(10, 6)],
      rows: [row(4, "support"), row(5, "support"), row(6, "support")],
      reserved: "bottom" as const,
      want: ["top", "jungle", "middle", "support", undefined],
    },
  ])("$name", ({ picks, rows, reserved, want }) => {
    expect(inferLanes(picks, rows, reserved).map((p) => p.lane)).toEqual(want);
  });
});

const statsReply = (id: number, lane: string, extra: Record<string, unknown> = {}) => ({
  champion: { id },
  lane,
  queue: "ranked",
  tier: "emerald_plus",
  region: "global",
  patch: "15.12",
  ...extra,
});

describe("findMatchup", () => {
  const reply = statsReply(1, "middle", {
    matchupStatsByRole: { middle: [{ championId: 7, winRate: 47, games: 300, delta2: null }] },
    matchupsByRole: {
      middle: { weakAgainst: [{ champion: { id: 7 }, winRate: 46, games: 290, delta2: -4 }], strongAgainst: [{ champion: { id: 8 }, winRate: 55, games: 100, delta2: 3 }] },
    },
    weakAgainst: [{ champion: { id: 9 }, winRate: 40, games: 50, delta2: -9 }],
  });
  it.each([
    ["stats row, delta2 from the list row when its own is null", 7, "middle", { championId: 7, winRate: 47, games: 300, delta2: -4 }],
    ["list row alone", 8, "middle", { championId: 8, winRate: 55, games: 100, delta2: 3 }],
    ["top-level lists unused while matchupsByRole exists", 9, "middle", undefined],
    ["another lane has nothing", 7, "top", undefined],
    ["no lane", 7, undefined, undefined],
  ] as const)("%s", (_n, id, lane, want) => {
    expect(findMatchup(reply, id, lane)).toEqual(want);
  });
  it("without matchupsByRole the top-level lists serve the reply's own lane only", () => {
    const bare = statsReply(1, "middle", { weakAgainst: [{ champion: { id: 9 }, winRate: 40, games: 50, delta2: -9 }] });
    expect(findMatchup(bare, 9, "middle")?.delta2).toBe(-9);
    expect(findMatchup(bare, 9, "top")).toBeUndefined();
  });
  it("a sample with no games does not count", () => {
    const thin = statsReply(1, "middle", { matchupStatsByRole: { middle: [{ championId: 7, winRate: 47, games: 0, delta2: 1 }] } });
    expect(findMatchup(thin, 7, "middle")).toBeUndefined();
  });
});

// The hand-computed suggestion: role middle; candidate 1 with meta 51;
// enemy A (id 20) in middle with delta2 -3 over 200 games against 1 (e = -1.5,
// weight 2); enemy B (id 21) elsewhere without data (W = 3); teammate X (30)
// synergy delta2 2 over 600 games (s = 1.5), Y (31) none; 5 pool games.
const suggestionBase = (): SuggestionInput => ({
  role: "middle",
  rows: [row(1, "middle", { winRate: 53, winRateDelta: 1, games: 500 })],
  champions,
  enemies: [
    { ...pick(5, 20, "middle"), lane: "middle", data: statsReply(20, "middle", { matchupStatsByRole: { middle: [{ championId: 1, winRate: 48, games: 200, delta2: -3 }] } }) },
    { ...pick(6, 21, "top"), lane: "top" },
  ],
  allies: [
    { ...pick(0, 30, "top"), lane: "top", synergy: { synergyStatsByRole: { middle: [{ championId: 1, winRate: 53, games: 600, delta2: 2 }] } } },
    { ...pick(1, 31, "jungle"), lane: "jungle" },
  ],
  pool: [{ championId: 1, games: 5, lastPlayed: 1 }],
  unavailableIds: [],
  pickableIds: null,
  favorableOnly: false,
});

describe("scoreSuggestions", () => {
  it("50 + 5 x 1 + 4 x 3/3 + 4 x 1.5/2 + 4 x 5/10 = 64; matchup +1.5 (1/2), synergy +1.5 (1/2)", () => {
    const [s] = scoreSuggestions(suggestionBase());
    expect(s.champion.id).toBe(1);
    expect(s.score).toBeCloseTo(64, 9);
    expect(s.metaWinRate).toBeCloseTo(51, 9);
    expect(s.matchupDelta).toBeCloseTo(1.5, 9);
    expect([s.matchups, s.opponents, s.synergies, s.teammates]).toEqual([1, 2, 1, 2]);
    expect(s.synergyDelta).toBeCloseTo(1.5, 9);
    expect(s.played?.games).toBe(5);
  });

  const ids = (inp: Partial<SuggestionInput>) => scoreSuggestions({ ...suggestionBase(), ...inp }).map((s) => s.champion.id);
  const scoreOf = (inp: Partial<SuggestionInput>, id = 1) => scoreSuggestions({ ...suggestionBase(), ...inp }).find((s) => s.champion.id === id)?.score;
  it.each([
    ["pickable null allows every champion", { pickableIds: null }, [1]],
    ["an empty pickable list allows none", { pickableIds: [] }, []],
    ["unavailable champions are left out", { unavailableIds: [1] }, []],
    ["no role, no suggestions", { role: undefined }, []],
    ["an enemy's champion is excluded", { rows: [row(20, "middle")], pool: [] }, []],
    ["favourable only, no enemy revealed: the pool champion is dropped, the meta champion stays", {
      favorableOnly: true, enemies: [], rows: [row(1, "middle"), row(2, "middle")], pool: [{ championId: 1, games: 3, lastPlayed: 0 }] }, [2]],
    ["favourable only keeps a pool champion with matchupDelta above 0", { favorableOnly: true }, [1]],
    ["a champion with neither meta, matchup nor synergy is not listed", { rows: [], pool: [{ championId: 3, games: 2, lastPlayed: 0 }] }, []],
    ["a champion outside the champion list is not listed", { rows: [row(77, "middle")], pool: [] }, []],
    ["rows of another lane or without games give no meta", { rows: [row(2, "top"), row(3, "middle", { games: 0 })], pool: [] }, []],
  ] as const)("%s", (_n, inp, want) => expect(ids(inp as Partial<SuggestionInput>)).toEqual(want));

  it.each([
    ["meta only: 50 + 5 x (51 - 50) = 55 plus nothing", { enemies: [], allies: [], pool: [] }, 55],
    ["pool bonus 1 game: 55 + 4 x 1/6", { enemies: [], allies: [], pool: [{ championId: 1, games: 1, lastPlayed: 0 }] }, 55 + 4 / 6],
    ["pool bonus 45 games: 55 + 3.6", { enemies: [], allies: [], pool: [{ championId: 1, games: 45, lastPlayed: 0 }] }, 58.6],
    ["clamps to 100", { enemies: [], allies: [], pool: [], rows: [row(1, "middle", { winRate: 90, games: 1e9 })] }, 100],
    ["clamps to 0", { enemies: [], allies: [], pool: [], rows: [row(1, "middle", { winRate: 10, games: 1e9 })] }, 0],
  ] as const)("%s", (_n, inp, want) => expect(scoreOf(inp as Partial<SuggestionInput>)).toBeCloseTo(want, 9));

  it("ties order by pairings with data, then by champion id; at most eight", () => {
    const rows = [2, 3, 4, 5, 6, 7, 8, 9, 10, 11].map((id) => row(id, "middle", { winRate: 200 }));
    // Every candidate clamps to 100; 11 has one synergy pairing.
    const allies: DraftPick[] = [{ ...pick(0, 30, "top"), lane: "top", synergy: { synergyStatsByRole: { middle: [{ championId: 11, winRate: 50, games: 100, delta2: 0 }] } } }];
    const big = rows.map((r) => ({ ...r, winRate: 99, winRateDelta: 0, games: 1e9 }));
    expect(ids({ rows: big, allies, enemies: [], pool: [] })).toEqual([11, 2, 3, 4, 5, 6, 7, 8]);
  });
});

// A draft for the estimate: five against five in distinct lanes (V = 30).
const lanes = ["top", "jungle", "middle", "bottom", "support"] as const;
const team = (base: number, extra: (i: number) => Partial<DraftPick> = () => ({})): DraftPick[] =>
  lanes.map((lane, i) => ({ ...pick(base + i, base + i + 1, lane), lane, ...extra(i) }));

describe("compareTeams", () => {
  // Metas given exactly: 500 games halve t - 50, so t = 2 x meta - 50.
  const rowsFor = (allyMeta: number, enemyMeta: number): TierRow[] => [
    ...lanes.map((lane, i) => row(i + 1, lane, { winRate: 2 * allyMeta - 50, games: 500 })),
    ...lanes.map((lane, i) => row(i + 11, lane, { winRate: 2 * enemyMeta - 50, games: 500 })),
  ];
  // Each same-lane pairing (ally i + 1 vs enemy i + 11): a = 1.5 from the
  // ally's reply, b = -0.5 from the enemy's: effect (1.5 + 0.5)/2 = 1.0,
  // weight 2, so H = 10 over P = 10; cross pairings at 0 add weight 1 each.
  const draft = (crossWithData: number, damage?: [number[], number[]]) => {
    const allies = team(0, (i) => {
      const data: Record<string, unknown> = statsReply(i + 1, lanes[i], {
        stats: damage ? { damage: { physical: damage[0][0], magic: damage[0][1], true: damage[0][2] } } : undefined,
      });
      const samples: Record<string, { championId: number; winRate: number; games: number; delta2: number }[]> = {};
      samples[lanes[i]] = [{ championId: i + 11, winRate: 52, games: 1e12, delta2: 1.5 }];
      data.matchupStatsByRole = samples;
      return { data };
    });
    const enemies = team(10, (i) => {
      const data: Record<string, unknown> = statsReply(i + 11, lanes[i], {
        stats: damage ? { damage: { physical: damage[1][0], magic: damage[1][1], true: damage[1][2] } } : undefined,
      });
      const samples: Record<string, { championId: number; winRate: number; games: number; delta2: number }[]> = {};
      samples[lanes[i]] = [{ championId: i + 1, winRate: 49, games: 1e12, delta2: -0.5 }];
      data.matchupStatsByRole = samples;
      return { data };
    });
    // Cross pairings with data: enemy i's reply holds ally j (j != i) at delta 0.
    let n = 0;
    for (let e = 1; e < 5 && n < crossWithData; e++) {
      for (let a = 0; a < 5 && n < crossWithData; a++) {
        if (a === e) continue;
        const byRole = enemies[e].data!.matchupStatsByRole as Record<string, unknown[]>;
        (byRole[lanes[a]] ??= []).push({ championId: a + 1, winRate: 50, games: 1e12, delta2: 0 });
        n++;
      }
    }
    return { allies, enemies };
  };

  it("metas 51 vs 50 (w = 1), H = 10, P = 18 (60%): E = 1 + 10/30 x 0.5 = 1.17 -> 51", () => {
    const { allies, enemies } = draft(8);
    const c = compareTeams(allies, enemies, rowsFor(51, 50));
    expect(c.matchupCoverage).toBeCloseTo(0.6, 9);
    expect(c.complete).toBe(true);
    expect(c.estimate).toBe(51);
  });
  it("seven cross pairings: P = 17 (57%) -> null", () => {
    const { allies, enemies } = draft(7);
    const c = compareTeams(allies, enemies, rowsFor(51, 50));
    expect(c.matchupCoverage).toBeCloseTo(17 / 30, 9);
    expect(c.estimate).toBeNull();
  });
  it("damage 40/55/5 vs 70/25/5 with g = +-10/18: composition 57 and 50", () => {
    const { allies, enemies } = draft(8, [
      [40, 55, 5],
      [70, 25, 5],
    ]);
    const c = compareTeams(allies, enemies, rowsFor(51, 50));
    expect(c.ours.score).toBe(57);
    expect(c.theirs.score).toBe(50);
    expect(c.ours.damage.percentages?.physical).toBeCloseTo(40, 9);
  });
  it.each([
    ["E = -0.5 -> 49 (halves away from 50, not Math.round)", 49.5, 49],
    ["E = -1.5 -> 48", 48.5, 48],
    ["E = +0.5 -> 51", 50.5, 51],
    ["clamped at 65", 75, 65],
  ])("%s", (_n, allyMeta, want) => {
    // No matchup data at all but every pairing "with data" at 0: H = 0.
    const allies = team(0, (i) => ({ data: statsReply(i + 1, lanes[i]) }));
    const enemies = team(10, (i) => ({
      data: statsReply(i + 11, lanes[i], {
        matchupStatsByRole: Object.fromEntries(lanes.map((l, j) => [l, [{ championId: j + 1, winRate: 50, games: 10, delta2: 0 }]])),
      }),
    }));
    // w = 5 x (allyMeta - 50) / 5 = allyMeta - 50.
    const c = compareTeams(allies, enemies, rowsFor(allyMeta, 50));
    expect(c.matchupCoverage).toBe(1);
    expect(c.estimate).toBe(want);
  });
  it.each([
    ["nine picks", (d: ReturnType<typeof draft>) => ({ ...d, enemies: d.enemies.slice(0, 4) })],
    ["a pick lacking any meta", (d: ReturnType<typeof draft>) => ({ ...d, allies: d.allies.map((p, i) => (i === 0 ? { ...p, championId: 99 } : p)) })],
  ])("no estimate with %s", (_n, change) => {
    const { allies, enemies } = change(draft(20));
    expect(compareTeams(allies, enemies, rowsFor(51, 50)).estimate).toBeNull();
  });
  it("the stats fallback meta needs a finite games count", () => {
    const p: DraftPick = { ...pick(0, 99, "top"), lane: "top", data: statsReply(99, "top", { stats: { gameAverageWinRate: 52, games: 500 } }) };
    const bad: DraftPick = { ...p, data: statsReply(99, "top", { stats: { gameAverageWinRate: 52, games: Infinity } }) };
    const c = compareTeams([p, bad], [], []);
    expect(c.ours.metaCovered).toBe(1);
    expect(Number.isNaN(c.ours.score)).toBe(false);
    // 50 + 2 x 500/1000 = 51 -> 50 + 5 x 1 = 55
    expect(c.ours.score).toBe(55);
  });
  it("same-lane pairings weigh 2, pairings with a side without a lane weigh 1", () => {
    const a: DraftPick[] = [{ ...pick(0, 1, "top"), lane: "top" }];
    const e: DraftPick[] = [
      { ...pick(5, 11), lane: "top" },
      { ...pick(6, 12), lane: undefined },
    ];
    expect(compareTeams(a, e, []).matchupCoverage).toBe(0);
    const withData = e.map((p) => ({ ...p, data: statsReply(p.championId, p.lane ?? "", { matchupStatsByRole: { top: [{ championId: 1, winRate: 50, games: 10, delta2: 1 }] } }) }));
    // Both enemies hold data against 1 in top: P = 2 + 1, V = 3.
    expect(compareTeams(a, withData, []).matchupCoverage).toBe(1);
  });
});

describe("damageMix", () => {
  const withDamage = (d: unknown): DraftPick => ({ ...pick(0, 1), lane: "top", data: statsReply(1, "top", { stats: { damage: d } }) });
  it("a pick without usable damage leaves the others' shares and counts the gap", () => {
    const mix = damageMix([withDamage({ physical: 30, magic: 10, true: 0 }), withDamage({ physical: -1, magic: 5, true: 0 }), withDamage({ physical: 0, magic: 0, true: 0 })]);
    expect(mix).toEqual({ percentages: { physical: 75, magic: 25, true: 0 }, covered: 1, picked: 3 });
  });
  it("no usable damage: no percentages", () => expect(damageMix([withDamage(null)]).percentages).toBeNull());
  it("a team with a gap adds no damage term to its score", () => {
    const rows = [row(1, "top", { winRate: 52, games: 1e12 })];
    const full = compareTeams([withDamage({ physical: 50, magic: 50, true: 0 })], [], rows).ours.score;
    const gap = compareTeams([withDamage({ physical: 50, magic: 50, true: 0 }), { ...pick(1, 1), lane: "top" }], [], rows).ours.score;
    // meta 52 -> 60; with the damage term (60 x .55 + 100 x .1)/.65 = 66.15 -> 66.
    expect([full, gap]).toEqual([66, 60]);
  });
});

describe("reply checks", () => {
  const req = { champion: champ(1), opponent: champ(2), lane: "middle", opponentLane: "top", tier: "emerald_plus", region: "global", patch: "15.12" };
  const good = {
    queue: "ranked", champion: { id: 1 }, opponent: { id: 2 }, lane: "middle", opponentLane: "top", tier: "emerald_plus", region: "global", patch: "15.12",
    evidence: { scope: "single-opponent", selection: "most-common" }, slots: [],
  };
  it.each([
    ["the echo of the request", {}, true],
    ["another opponent", { opponent: { id: 3 } }, false],
    ["another opponent lane", { opponentLane: "middle" }, false],
    ["another patch", { patch: "15.11" }, false],
    ["another evidence", { evidence: { scope: "team", selection: "most-common" } }, false],
    ["slots not a list", { slots: {} }, false],
  ])("opponent build: %s", (_n, change, want) => expect(isOpponentBuildFor({ ...good, ...change }, req)).toBe(want));
  it.each([
    ["the echo", {}, true],
    ["a list instead of an object", { synergyStatsByRole: [] }, false],
    ["another region", { region: "euw" }, false],
  ])("synergy: %s", (_n, change, want) =>
    expect(isSynergyFor({ queue: "ranked", champion: { id: 1 }, lane: "top", tier: "gold", region: "global", patch: "15.12", synergyStatsByRole: {}, ...change }, { champion: champ(1), lane: "top", tier: "gold", region: "global", patch: "15.12" })).toBe(want),
  );
  it.each([
    ["matches", {}, "15.12", true],
    ["patch unknown: any patch", { patch: "15.11" }, undefined, true],
    ["another patch", { patch: "15.11" }, "15.12", false],
    ["another lane", { lane: "top" }, "15.12", false],
    ["aram reply", { queue: "aram" }, "15.12", false],
  ])("champion statistics: %s", (_n, change, patch, want) =>
    expect(isStatsFor({ ...statsReply(1, "middle"), ...change }, { championId: 1, lane: "middle" }, "emerald_plus", "global", patch)).toBe(want),
  );
});

describe("aggregateOpponentItems", () => {
  const base: OpponentBuildBase = { champion: champ(1), lane: "middle", tier: "emerald_plus", region: "global", patch: "15.12" };
  const reply = (opponent: number, opponentLane: string, games: unknown, slots: unknown[]) => ({
    queue: "ranked", champion: { id: 1 }, opponent: { id: opponent }, lane: "middle", opponentLane, tier: "emerald_plus", region: "global", patch: "15.12",
    evidence: { scope: "single-opponent", selection: "most-common" }, matchup: { games }, slots,
  });
  const opt = (id: number, games: unknown) => ({ item: { id, name: `I${id}` }, games, winRate: 50, winRateInterval: [45, 55] });

  it("p 1000, w 600: 0.6 x 0.75 = 0.45", () => {
    const r = aggregateOpponentItems(base, [{ opponent: champ(2), opponentLane: "middle", data: reply(2, "middle", 1000, [{ slot: 1, options: [opt(10, 600)] }]) }]);
    expect(r[0].options[0].score).toBeCloseTo(0.45, 9);
    expect(r[0].options[0].samples).toEqual([{ opponent: champ(2), lane: "middle", games: 600, cohortGames: 1000 }]);
  });
  it("ignores more item games than matchup games, slots 0 and 7, fractional games and a repeated slot and item", () => {
    const r = aggregateOpponentItems(base, [
      {
        opponent: champ(2),
        opponentLane: "middle",
        data: reply(2, "middle", 100, [
          { slot: 0, options: [opt(10, 5)] },
          { slot: 7, options: [opt(10, 5)] },
          { slot: 2, options: [opt(11, 101), opt(12, 2.5), opt(13, 10), opt(13, 20), opt(0, 5)] },
          { slot: 2, options: [opt(13, 30)] },
        ]),
      },
    ]);
    expect(r.map((s) => [s.slot, s.options.map((o) => [o.item.id, o.samples[0].games])])).toEqual([[2, [[13, 10]]]]);
  });
  it("two enemies of the same champion and lane count once; order by score, samples, id; three per slot", () => {
    const one = reply(2, "top", 1000, [{ slot: 1, options: [opt(10, 100), opt(11, 100), opt(12, 100), opt(9, 100)] }]);
    const r = aggregateOpponentItems(base, [
      { opponent: champ(2), opponentLane: "top", data: one },
      { opponent: champ(2), opponentLane: "top", data: one },
      { opponent: champ(3), opponentLane: "jungle", data: reply(3, "jungle", 1000, [{ slot: 1, options: [opt(12, 100)] }]) },
      { opponent: champ(4), opponentLane: "top", data: { ...one, patch: "15.11" } },
      { opponent: champ(5), opponentLane: "top", data: reply(5, "top", 0.5, [{ slot: 1, options: [opt(20, 1)] }]) },
    ]);
    expect(r[0].options.map((o) => [o.item.id, o.samples.length])).toEqual([
      [12, 2],
      [9, 1],
      [10, 1],
    ]);
  });
});

describe("championPoolFromMatches", () => {
  const me = "me";
  let n = 0;
  const match = (championId: number, extra: { info?: Partial<MatchDto["info"]>; me?: Record<string, unknown>; id?: string } = {}): MatchDto =>
    ({
      metadata: { matchId: extra.id ?? `EUW1_${++n}`, participants: [] },
      info: {
        gameMode: "CLASSIC", gameType: "MATCHED_GAME", queueId: 420, gameDuration: 1800, gameCreation: 1000 + n, gameEndTimestamp: null,
        participants: [{ puuid: "other", championId: 1, teamPosition: "MIDDLE" }, { puuid: me, championId, teamPosition: "MIDDLE", individualPosition: "", gameEndedInEarlySurrender: false, win: true, ...extra.me }],
        ...extra.info,
      },
    }) as unknown as MatchDto;

  it("counts games per champion in the role, orders by games then last played", () => {
    const ms = [
      match(1), match(2), match(2),
      match(3, { info: { gameDuration: 299 } }),
      match(4, { me: { gameEndedInEarlySurrender: true } }),
      match(5, { me: { teamPosition: "TOP" } }),
      match(6, { me: { teamPosition: "", individualPosition: "middle" } }),
      match(7, { info: { queueId: 450 } }),
      match(8, { info: { gameMode: "ARAM" } }),
      match(9, { id: "dup" }), match(9, { id: "dup" }),
      match(0),
    ];
    expect(championPoolFromMatches(ms, me, "middle").map((e) => [e.championId, e.games])).toEqual([
      [2, 2], [9, 1], [6, 1], [1, 1],
    ]);
  });
  it("empty without a puuid or a role", () => {
    expect(championPoolFromMatches([match(1)], undefined, "middle")).toEqual([]);
    expect(championPoolFromMatches([match(1)], me, undefined)).toEqual([]);
  });
});
