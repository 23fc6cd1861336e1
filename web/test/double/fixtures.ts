// Small, realistic answers of the back end's commands, in the shapes the
// page reads. The double answers with these unless a test says otherwise.
import type {
  ChampSelectSnapshot,
  ChampionAbilities,
  ChampionBuild,
  ChampionListEntry,
  ChampionSynergy,
  FoundSummoner,
  ItemInfo,
  MatchDto,
  OpponentBuild,
  QueueInfo,
  RankedEntry,
  RiotAccount,
  RuneInfo,
  RuneTreeFull,
  SummonerProfile,
  SummonerSpellInfo,
  TierList,
} from "../../src/bridge/types";

export { IDLE_SNAPSHOT as idleSnapshot } from "../../src/bridge/idleSnapshot";

/** Ranked solo queue, the local player in the middle lane, hovering nothing yet. */
export const champSelectSnapshot: ChampSelectSnapshot = {
  phase: "ChampSelect",
  queueId: 420,
  gameMode: "CLASSIC",
  localCellId: 2,
  championId: 0,
  championPickIntent: 103,
  canHoverChampion: true,
  pickLockedIn: false,
  assignedPosition: "middle",
  spell1Id: 4,
  spell2Id: 14,
  enemyPicks: [{ cellId: 5, championId: 157, assignedPosition: "" }],
  allyPicks: [
    { cellId: 0, championId: 266, assignedPosition: "top" },
    { cellId: 1, championId: 64, assignedPosition: "jungle" },
  ],
  bannedChampionIds: [86, 238],
  myTeamBans: [86],
  theirTeamBans: [238],
  unavailableChampionIds: [64, 86, 157, 238, 266],
  pickableChampionIds: [1, 22, 103, 134],
};

export const currentSummoner: SummonerProfile = {
  puuid: "p".repeat(78),
  gameName: "Quill Tester",
  tagLine: "EUW",
  summonerLevel: 187,
  profileIconId: 4568,
};

export const platformId = "EUW1";

export const riotAccount: RiotAccount = { puuid: "f".repeat(78), gameName: "Hide on bush", tagLine: "KR1" };

export const foundSummoner: FoundSummoner = {
  puuid: "f".repeat(78),
  gameName: "Hide on bush",
  tagLine: "KR1",
  summonerLevel: 712,
  profileIconId: 6,
  region: "KR",
};

export const rankedEntries: RankedEntry[] = [
  { queueType: "RANKED_SOLO_5x5", tier: "GOLD", rank: "II", leaguePoints: 54, wins: 61, losses: 57, inactive: false, hotStreak: false },
  { queueType: "RANKED_FLEX_SR", tier: "SILVER", rank: "I", leaguePoints: 12, wins: 9, losses: 11, inactive: false, hotStreak: true },
];

function participant(puuid: string, teamId: number, championId: number, championName: string, win: boolean) {
  return {
    puuid,
    summonerName: "",
    riotIdGameName: puuid === currentSummoner.puuid ? currentSummoner.gameName : `Player ${championId}`,
    riotIdTagline: "EUW",
    championId,
    championName,
    teamPosition: "MIDDLE",
    individualPosition: "MIDDLE",
    gameEndedInEarlySurrender: false,
    champLevel: 16,
    teamId,
    win,
    kills: 7,
    deaths: 3,
    assists: 9,
    totalMinionsKilled: 201,
    neutralMinionsKilled: 8,
    item0: 3157,
    item1: 6655,
    item2: 3020,
    item3: 4645,
    item4: 0,
    item5: 0,
    item6: 3340,
    summoner1Id: 4,
    summoner2Id: 14,
    roleBoundItem: 0,
    perks: {
      styles: [
        { description: "primaryStyle", style: 8100, selections: [{ perk: 8112 }] },
        { description: "subStyle", style: 8200, selections: [{ perk: 8226 }] },
      ],
    },
    visionScore: 21,
    totalDamageDealtToChampions: 28411,
    goldEarned: 12875,
  };
}

export const matches: MatchDto[] = [
  {
    metadata: { matchId: "EUW1_7000000001", participants: [currentSummoner.puuid, "o".repeat(78)] },
    info: {
      gameDuration: 1834,
      gameMode: "CLASSIC",
      gameType: "MATCHED_GAME",
      queueId: 420,
      gameCreation: 1_717_000_000_000,
      gameEndTimestamp: 1_717_001_900_000,
      participants: [
        participant(currentSummoner.puuid, 100, 103, "Ahri", true),
        participant("o".repeat(78), 200, 157, "Yasuo", false),
      ],
    },
  },
];

export const queues: QueueInfo[] = [
  { queueId: 420, map: "Summoner's Rift", description: "5v5 Ranked Solo games" },
  { queueId: 440, map: "Summoner's Rift", description: "5v5 Ranked Flex games" },
  { queueId: 450, map: "Howling Abyss", description: "5v5 ARAM games" },
];

export const summonerSpells: SummonerSpellInfo[] = [
  { key: "4", id: "SummonerFlash", name: "Flash", description: "Teleports your champion a short distance.", modes: ["CLASSIC", "ARAM"] },
  { key: "14", id: "SummonerDot", name: "Ignite", description: "Ignites target enemy champion.", modes: ["CLASSIC", "ARAM"] },
];

export const items: ItemInfo[] = [
  {
    id: 3157,
    name: "Zhonya's Hourglass",
    description: "<mainText><stats><attention>105</attention> Ability Power</stats></mainText>",
    plaintext: "Activate to become invulnerable",
    gold_total: 3250,
    gold_base: 250,
    gold_sell: 2275,
    purchasable: true,
  },
];

const electrocute: RuneInfo = {
  id: 8112,
  icon: "perk-images/Styles/Domination/Electrocute/Electrocute.png",
  name: "Electrocute",
  shortDesc: "Hitting a champion with 3 <b>separate</b> attacks deals bonus damage.",
  longDesc: null,
};

export const runes: RuneInfo[] = [
  { id: 8100, icon: "perk-images/Styles/7200_Domination.png", name: "Domination", shortDesc: null, longDesc: null },
  electrocute,
];

export const runeTrees: RuneTreeFull[] = [
  { id: 8100, name: "Domination", icon: "perk-images/Styles/7200_Domination.png", slots: [[electrocute]] },
];

export const championAbilities: ChampionAbilities = {
  passive: { icon: "assets/characters/ahri/hud/icons2d/ahri_p.png", name: "Essence Theft", description: "Ahri heals." },
  q: { icon: "assets/characters/ahri/hud/icons2d/ahri_q.png", name: "Orb of Deception", description: "Ahri sends out an orb." },
  w: null,
  e: null,
  r: null,
};

export const championList: ChampionListEntry[] = [
  { id: 103, name: "Ahri", slug: "ahri" },
  { id: 157, name: "Yasuo", slug: "yasuo" },
  { id: 266, name: "Aatrox", slug: "aatrox" },
];

export const tierList: TierList = {
  champions: [
    {
      cid: 103, name: "Ahri", slug: "ahri", rank: 1, tier: 1, lane: "middle", winRate: 52.4, winRateDelta: 1.2,
      pickRate: 9.8, banRate: 3.1, games: 48211, laneRate: 96.2,
    },
  ],
  totalGames: 1_204_433,
  avgWinRate: 50.1,
  patch: "15.12",
};

export const championBuild: ChampionBuild = {
  champion: { id: 103, name: "Ahri" },
  queue: "ranked",
  lane: "middle",
  tier: "emerald_plus",
  region: "global",
  patch: "15.12",
  updatedAt: "2025-06-01T00:00:00Z",
  stats: {
    winRate: 52.4, pickRate: 9.8, banRate: 3.1, rank: 1, rankTotal: 61, games: 48211, tierGrade: "S",
    gameAverageWinRate: 50.1, damage: { physical: 1200, magic: 21000, true: 900 },
  },
  primaryRunes: { tree: { id: 8100 }, keystone: { id: 8112 }, runes: [{ id: 8139 }, { id: 8138 }, { id: 8135 }] },
  secondaryRunes: { tree: { id: 8200 }, runes: [{ id: 8226 }, { id: 8210 }] },
  statMods: { offense: { id: 5008 }, flex: { id: 5008 }, defense: { id: 5001 } },
  summonerSpells: [{ spells: [{ id: 4, name: "Flash" }, { id: 14, name: "Ignite" }] }],
  skillPriority: { order: ["Q", "W", "E"] },
  startingItems: [{ items: [{ id: 1056, name: "Doran's Ring" }] }],
  coreBuild: [{ items: [{ id: 6655, name: "Luden's Companion" }] }],
  item4: [{ item: { id: 3157, name: "Zhonya's Hourglass" } }],
  item5: [],
  item6: [],
  strongAgainst: [],
  weakAgainst: [],
};

/** Ahri in the middle lane against Yasuo: one item slot with two options. */
export const opponentBuild: OpponentBuild = {
  queue: "ranked",
  champion: { id: 103 },
  opponent: { id: 157 },
  lane: "middle",
  opponentLane: "middle",
  tier: "emerald_plus",
  region: "global",
  patch: "15.12",
  evidence: { scope: "single-opponent", selection: "most-common" },
  matchup: { games: 1840 },
  slots: [
    {
      slot: 1,
      options: [
        { item: { id: 6655, name: "Luden's Companion" }, games: 1210, winRate: 51.8, winRateInterval: [49.0, 54.6] },
        { item: { id: 3157, name: "Zhonya's Hourglass" }, games: 402, winRate: 53.2, winRateInterval: [48.3, 58.1] },
      ],
    },
  ],
};

export const championSynergy: ChampionSynergy = {
  queue: "ranked",
  champion: { id: 103 },
  lane: "middle",
  tier: "emerald_plus",
  region: "global",
  patch: "15.12",
  synergyStatsByRole: {
    jungle: [{ championId: 64, winRate: 53.1, games: 2210, delta2: 1.4 }],
    support: [{ championId: 412, winRate: 50.2, games: 1533, delta2: -0.6 }],
  },
};

export const ddVersion = "15.12.1";
export const appVersion = "0.3.0";
