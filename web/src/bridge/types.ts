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

/** The tagged image request of `dd_get_asset`; the kinds the page builds. */
export type AssetRequest =
  | { type: "ProfileIcon"; icon_id: number }
  | { type: "ItemIcon"; item_id: number }
  | { type: "SummonerSpell"; spell_key: string }
  | { type: "RuneIcon"; rune_path: string }
  | { type: "CdRankedEmblem"; tier: string }
  | { type: "CdRankedMiniCrest"; tier: string }
  | { type: "CdChampionIcon"; champion_id: number }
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

export interface ChampionListEntry {
  id: number;
  name: string;
  slug: string;
}

/** Where the page's analytics client sends, as the back end hands it over. */
export interface AnalyticsPageConfig {
  host: string;
  projectKey: string;
}
