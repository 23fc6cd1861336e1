// The records that cross from the back end to the page, as the page reads
// them. Members the page does not read are left out.

export interface ChampSelectPick {
  cellId: number;
  championId: number;
  assignedPosition: string;
}

export interface ChampSelectSnapshot {
  phase: string;
  queueId: number;
  gameMode: string;
  localCellId: number;
  championId: number;
  championPickIntent: number;
  canHoverChampion: boolean;
  pickLockedIn: boolean;
  assignedPosition: string;
  spell1Id: number;
  spell2Id: number;
  enemyPicks: ChampSelectPick[];
  allyPicks: ChampSelectPick[];
  bannedChampionIds: number[];
  myTeamBans: number[];
  theirTeamBans: number[];
  unavailableChampionIds: number[];
  pickableChampionIds: number[] | null;
}

export interface ApplyRunePageArgs {
  name: string;
  primaryStyleId: number;
  subStyleId: number;
  selectedPerkIds: number[];
}

export interface ApplyRunePageResult {
  pageId: number | null;
  status: "created" | "edited" | "skipped" | "nofreeslot";
}

export interface SummonerProfile {
  puuid: string;
  gameName: string;
  tagLine: string;
  summonerLevel: number;
  profileIconId: number;
}

/** The Riot account behind a Riot ID, as the player-data relay answers it. */
export interface RiotAccount {
  puuid: string;
  gameName: string;
  tagLine: string;
}

export interface FoundSummoner extends SummonerProfile {
  region: string;
}

export interface RankedEntry {
  queueType: string;
  tier: string;
  rank: string;
  leaguePoints: number;
  wins: number;
  losses: number;
  inactive: boolean;
  hotStreak: boolean;
}

export interface MatchParticipant {
  puuid: string;
  summonerName: string;
  riotIdGameName: string;
  riotIdTagline: string;
  championId: number;
  championName: string;
  teamPosition: string;
  individualPosition: string;
  gameEndedInEarlySurrender: boolean;
  champLevel: number;
  teamId: number;
  win: boolean;
  kills: number;
  deaths: number;
  assists: number;
  totalMinionsKilled: number;
  neutralMinionsKilled: number;
  item0: number;
  item1: number;
  item2: number;
  item3: number;
  item4: number;
  item5: number;
  item6: number;
  summoner1Id: number;
  summoner2Id: number;
  roleBoundItem: number;
  perks: { styles: { description: string; style: number; selections: { perk: number }[] }[] };
  visionScore: number;
  totalDamageDealtToChampions: number;
  goldEarned: number;
}

export interface MatchDto {
  metadata: { matchId: string; participants: string[] };
  info: {
    gameDuration: number;
    gameMode: string;
    gameType: string;
    queueId: number;
    gameCreation: number;
    gameEndTimestamp: number | null;
    participants: MatchParticipant[];
  };
}

/**
 * An image the back end can fetch into its cache (`dd_get_asset`): tagged by
 * "type", the kind's fields in snake case as the back end reads them.
 */
export type AssetRequest =
  | { type: "ProfileIcon"; icon_id: number }
  | { type: "ChampionIcon"; champion_key: string }
  | { type: "ItemIcon"; item_id: number }
  | { type: "SummonerSpell"; spell_key: string }
  | { type: "ChampionPassive"; filename: string }
  | { type: "ChampionSpellIcon"; filename: string }
  | { type: "ChampionSplash"; champion_key: string; skin_num: number }
  | { type: "ChampionLoading"; champion_key: string; skin_num: number }
  | { type: "RuneIcon"; rune_path: string }
  | { type: "CdRankedEmblem"; tier: string }
  | { type: "CdRankedMiniCrest"; tier: string }
  | { type: "CdChampionIcon"; champion_id: number }
  | { type: "CdChampionSplash"; champion_id: number; skin_id: number }
  | { type: "CdChampionTile"; champion_id: number; skin_id: number }
  | { type: "CdGameAsset"; path: string };

export interface QueueInfo {
  queueId: number;
  map: string;
  description: string | null;
}

export interface SummonerSpellInfo {
  key: string;
  id: string;
  name: string;
  description: string;
  modes: string[];
}

export interface ItemInfo {
  id: number;
  name: string;
  description: string;
  plaintext: string;
  gold_total: number;
  gold_base: number;
  gold_sell: number;
  purchasable: boolean;
}

export interface RuneInfo {
  id: number;
  icon: string;
  name: string;
  shortDesc: string | null;
  longDesc: string | null;
}

export interface RuneTreeFull {
  id: number;
  name: string;
  icon: string;
  slots: RuneInfo[][];
}

export interface AbilitySlot {
  icon: string | null;
  name: string | null;
  description: string | null;
}

export interface ChampionAbilities {
  passive: AbilitySlot | null;
  q: AbilitySlot | null;
  w: AbilitySlot | null;
  e: AbilitySlot | null;
  r: AbilitySlot | null;
}

/** Where the page's analytics client sends, as the back end hands it over. */
export interface AnalyticsPageConfig {
  host: string;
  projectKey: string;
}

// The statistics relay's replies reach the page unchanged; the records below
// hold the members the page reads, and a screen still checks what it gets.

export interface ChampionListEntry {
  id: number;
  name: string;
  slug: string;
}

/** Either form the relay may answer for the champion list. */
export type ChampionList = ChampionListEntry[] | { champions: ChampionListEntry[] };

export interface TierListRow {
  cid: number;
  name: string;
  slug: string;
  rank: number;
  /** Grade index: 0 for "S+" up to 17 for "E-". */
  tier: number;
  lane: string;
  winRate: number;
  winRateDelta: number;
  pickRate: number;
  banRate: number;
  games: number;
  laneRate: number;
}

export interface TierList {
  /** Absent means no rows. */
  champions?: TierListRow[];
  totalGames: number;
  avgWinRate: number;
  patch: string;
}

export interface IdRef {
  id: number;
}

export interface NamedItem {
  id: number;
  name: string;
}

export interface Matchup {
  champion: { id: number; name: string; slug: string };
  lane: string;
  winRate: number;
  games: number;
  delta2: number;
}

export interface MatchupStat {
  championId: number;
  winRate: number;
  games: number;
  delta2: number;
}

export interface ChampionBuild {
  /** A reply without `champion` or `stats` is no data. */
  champion?: { id: number; name: string };
  queue: string;
  lane: string;
  tier: string;
  region: string;
  patch: string;
  /** Only compared for change. */
  updatedAt: unknown;
  stats?: {
    winRate: number;
    pickRate: number;
    banRate: number;
    rank: number;
    rankTotal: number;
    games: number;
    tierGrade: string;
    gameAverageWinRate: number;
    damage: { physical: number; magic: number; true: number };
  };
  primaryRunes: { tree: IdRef; keystone: IdRef; runes: IdRef[] };
  secondaryRunes: { tree: IdRef; runes: IdRef[] };
  statMods: { offense: IdRef; flex: IdRef; defense: IdRef };
  summonerSpells: { spells: NamedItem[] }[];
  skillPriority: { order: string[] };
  startingItems: { items: NamedItem[] }[];
  coreBuild: { items: NamedItem[] }[];
  item4: { item: NamedItem }[];
  item5: { item: NamedItem }[];
  item6: { item: NamedItem }[];
  strongAgainst: Matchup[];
  weakAgainst: Matchup[];
  matchupsByRole?: Record<string, { strongAgainst: Matchup[]; weakAgainst: Matchup[] }>;
  matchupStatsByRole?: Record<string, MatchupStat[]>;
}

export interface OpponentBuildRequest {
  slug: string;
  opponent: string;
  tier: string;
  region: string;
  lane: string;
  opponentLane: string;
  patch: string;
}

export interface OpponentBuild {
  queue: string;
  champion: IdRef;
  opponent: IdRef;
  lane: string;
  opponentLane: string;
  tier: string;
  region: string;
  patch: string;
  evidence: { scope: string; selection: string };
  matchup: { games: number };
  slots: {
    slot: number;
    options: { item: NamedItem; games: number; winRate: number; winRateInterval: [number, number] }[];
  }[];
}

export interface ChampionSynergyRequest {
  slug: string;
  tier: string;
  region: string;
  lane: string;
  patch: string;
}

export interface ChampionSynergy {
  queue: string;
  champion: IdRef;
  lane: string;
  tier: string;
  region: string;
  patch: string;
  /** By draft role. */
  synergyStatsByRole: Record<string, MatchupStat[]>;
}
