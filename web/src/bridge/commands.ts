// Every command of the back end's dispatcher: its name, the named arguments
// it reads and the value it answers. `invoke` is typed over this map, so a
// misspelled name, a missing argument or one of the wrong type does not
// compile. Plug-in calls ("plugin:...") are not here: plugins.ts wraps them.
import type {
  AnalyticsPageConfig,
  ApplyRunePageArgs,
  ApplyRunePageResult,
  AssetRequest,
  ChampSelectSnapshot,
  ChampionAbilities,
  ChampionBuild,
  ChampionList,
  ChampionSynergy,
  ChampionSynergyRequest,
  FoundSummoner,
  ItemInfo,
  MatchDto,
  OpponentBuild,
  OpponentBuildRequest,
  QueueInfo,
  RankedEntry,
  RiotAccount,
  RuneInfo,
  RuneTreeFull,
  SummonerProfile,
  SummonerSpellInfo,
  TierList,
} from "./types";
import type { Json } from "./transport";

/** A command without arguments. */
type NoArgs = Record<string, never>;

/**
 * An optional text of the statistics commands: absent (undefined) or null
 * leaves its query pair out.
 */
type Opt = string | null;

interface StatsFilter {
  tier?: Opt;
  region?: Opt;
  lane?: Opt;
}

export interface Commands {
  // Application shell
  telemetry_set_enabled: { args: { enabled: boolean }; result: null };
  telemetry_set_install_id: { args: { id: string }; result: null };
  /** Null while the back end has no analytics relay configured. */
  telemetry_get_page_config: { args: NoArgs; result: AnalyticsPageConfig | null };
  debug_set_channel: { args: { channel: string; enabled: boolean }; result: null };

  // League client link
  lcu_is_connected: { args: NoArgs; result: boolean };
  lcu_get_champ_select_snapshot: { args: NoArgs; result: ChampSelectSnapshot };
  lcu_get_platform_id: { args: NoArgs; result: string };
  lcu_apply_rune_page: { args: { args: ApplyRunePageArgs }; result: ApplyRunePageResult };
  lcu_set_my_spells: { args: { spell1Id: number; spell2Id: number }; result: null };
  lcu_hover_champion: { args: { championId: number }; result: null };
  lcu_get_summoner_by_riot_id: { args: { gameName: string; tagLine: string }; result: SummonerProfile };
  lcu_get_current_summoner: { args: NoArgs; result: SummonerProfile };

  // Static game data
  dd_get_asset: { args: { asset: AssetRequest }; result: string };
  dd_get_version: { args: NoArgs; result: string };
  /** True when the cache moved to a newer game version. */
  dd_check_update: { args: NoArgs; result: boolean };
  dd_clear_cache: { args: NoArgs; result: null };
  dd_get_queues: { args: NoArgs; result: QueueInfo[] };
  dd_get_summoner_spells: { args: NoArgs; result: SummonerSpellInfo[] };
  dd_get_items: { args: NoArgs; result: ItemInfo[] };
  dd_get_runes: { args: NoArgs; result: RuneInfo[] };
  dd_get_rune_trees: { args: NoArgs; result: RuneTreeFull[] };
  dd_get_champion_abilities: { args: { championId: number }; result: ChampionAbilities };

  // Champion statistics: the relay's JSON, unchanged
  lolalytics_list_champions: { args: NoArgs; result: ChampionList };
  lolalytics_get_tierlist: { args: StatsFilter; result: TierList };
  lolalytics_get_champion: { args: StatsFilter & { slug: string; queue?: Opt }; result: ChampionBuild };
  lolalytics_get_champion_build: { args: StatsFilter & { slug: string }; result: Json };
  lolalytics_get_champion_counters: { args: StatsFilter & { slug: string }; result: Json };
  lolalytics_get_opponent_build: { args: { request: OpponentBuildRequest }; result: OpponentBuild };
  lolalytics_get_champion_synergy: { args: { request: ChampionSynergyRequest }; result: ChampionSynergy };

  // Player data
  api_get_riot_account_by_riot_id: { args: { gameName: string; tagLine: string }; result: RiotAccount };
  api_get_summoner_by_riot_id: { args: { region: string; gameName: string; tagLine: string }; result: SummonerProfile };
  api_find_summoner: { args: { gameName: string; tagLine: string }; result: FoundSummoner };
  api_get_ranked_entries_by_puuid: { args: { region: string; puuid: string }; result: RankedEntry[] };
  api_get_match_ids_by_puuid: {
    args: { region: string; puuid: string; start: number; count: number };
    result: string[];
  };
  api_get_match_by_id: { args: { region: string; matchId: string }; result: MatchDto };
  api_get_matches_by_puuid: {
    args: { region: string; puuid: string; start: number; count: number; queue?: number };
    result: MatchDto[];
  };
}

export type CommandName = keyof Commands;
export type CommandArgs<K extends CommandName> = Commands[K]["args"];
export type CommandResult<K extends CommandName> = Commands[K]["result"];

/**
 * The argument list after the name: the arguments object may be left out
 * exactly when every argument of the command is optional.
 */
export type ArgList<K extends CommandName> = NoArgs extends CommandArgs<K> ? [args?: CommandArgs<K>] : [args: CommandArgs<K>];
