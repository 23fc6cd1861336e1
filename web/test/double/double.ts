// A stand-in for the desktop program behind the bridge, for the page's unit
// and browser tests: every command the page calls answers from fixtures, the
// store plug-in keeps its files in memory (written 100 ms after the last
// change, as the real one), events are pushed by the test, and each command
// can be slowed down or made to fail with the program's own texts.
import type { CommandArgs, CommandName, CommandResult } from "../../src/bridge/commands";
import type { Transport } from "../../src/bridge/transport";
import type { ApplyRunePageResult, ChampSelectSnapshot } from "../../src/bridge/types";
import { backendTexts } from "../../src/bridge/messages";
import * as fx from "./fixtures";
import { updateAnswers } from "./updateFixtures";
import { matchWindow } from "./profileFixtures";
import { fullDraftAnswers } from "./draftWorld";

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** A plug-in call's name, "plugin:<plug-in>|<command>". */
export type PluginName = `plugin:${string}|${string}`;
/** Every name the double can be told about: a back-end command or a plug-in call. */
export type CallName = CommandName | PluginName;

type Answer<T> = T | Promise<T>;
/** How a test answers a command: from its typed arguments, with any value (a malformed one too). */
export type Handler<K extends CommandName = CommandName> = (args: CommandArgs<K>, double: BridgeDouble) => unknown;
type PluginHandler = (args: Record<string, unknown>, double: BridgeDouble) => unknown;
/** The double's own answers: one for every command, each of its declared type. */
type CommandAnswers = { [K in CommandName]: (args: CommandArgs<K>, double: BridgeDouble) => Answer<CommandResult<K>> };

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
  /** Milliseconds since the double was made. */
  at: number;
}

export interface FileWrite {
  path: string;
  content: Record<string, unknown>;
  at: number;
}

export interface DoubleOptions {
  /** Store files present at start, by file name; a file left out is missing. */
  files?: Record<string, Record<string, unknown>>;
  /** Fixed answers by command, over the fixtures (any value: tests send malformed ones too). */
  values?: Partial<Record<CallName, unknown>>;
  /** Commands that fail, with the error text they answer. */
  failures?: Partial<Record<CallName, string>>;
  /** Milliseconds before an answer: one for all, or by command. */
  latency?: number | Partial<Record<CallName, number>>;
  /** The analytics relay handed to the page; none by default. */
  analytics?: { host: string; projectKey: string } | null;
  connected?: boolean;
  snapshot?: object;
  /** The store's quiet period before a write. */
  autoSaveMs?: number;
  /** "full-draft": the statistics and match commands answer a whole ranked draft from each request (draftWorld.ts). */
  world?: "full-draft";
}

export const NOT_CONNECTED = backendTexts.lcuNotConnected;

const notFound = backendTexts.commandNotFound;

export function createBridgeDouble(options: DoubleOptions = {}) {
  const started = Date.now();
  const since = () => Date.now() - started;
  const calls: Call[] = [];
  const writes: FileWrite[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const registered = new Set<string>();
  const sinks: ((event: string, payload: unknown) => void)[] = [];
  const values: Partial<Record<string, unknown>> = { ...(options.values ?? {}) };
  const failures = new Map<string, { text: string; times: number }>();
  for (const [cmd, text] of Object.entries(options.failures ?? {})) if (text !== undefined) failures.set(cmd, { text, times: Infinity });
  let latency = options.latency ?? 0;
  const autoSaveMs = options.autoSaveMs ?? 100;

  // The store plug-in: one store per file name, in memory, written whole.
  const disk = new Map<string, Record<string, unknown>>();
  for (const [path, content] of Object.entries(options.files ?? {})) disk.set(path, structuredClone(content));
  const stores: { path: string; data: Map<string, unknown>; timer: ReturnType<typeof setTimeout> | null }[] = [];
  const storeOf = (rid: unknown) => {
    const s = typeof rid === "number" ? stores[rid - 1] : undefined;
    if (!s) throw backendTexts.storeNotOpen(rid);
    return s;
  };
  const writeFile = (s: (typeof stores)[number]) => {
    if (s.timer) clearTimeout(s.timer);
    s.timer = null;
    const content = Object.fromEntries(s.data);
    disk.set(s.path, structuredClone(content));
    writes.push({ path: s.path, content: structuredClone(content), at: since() });
  };

  let connected = options.connected ?? false;
  let snapshot: unknown = options.snapshot ?? fx.idleSnapshot;

  const lcu = <T,>(value: T) => (): T => {
    if (!connected) throw NOT_CONNECTED;
    return value;
  };

  const commands: CommandAnswers = {
    // Shell
    telemetry_set_enabled: () => null,
    telemetry_set_install_id: () => null,
    telemetry_get_page_config: () => options.analytics ?? null,
    debug_set_channel: () => null,
    // League client link
    lcu_is_connected: () => connected,
    lcu_get_champ_select_snapshot: () => snapshot as ChampSelectSnapshot,
    lcu_get_platform_id: lcu(fx.platformId),
    lcu_get_current_summoner: lcu(fx.currentSummoner),
    lcu_apply_rune_page: lcu<ApplyRunePageResult>({ pageId: 1_234_567, status: "created" }),
    lcu_set_my_spells: lcu(null),
    lcu_hover_champion: lcu(null),
    lcu_get_summoner_by_riot_id: lcu(fx.currentSummoner),
    // Static data
    dd_get_version: () => fx.ddVersion,
    dd_check_update: () => false,
    dd_clear_cache: () => null,
    dd_get_asset: (args) => `/tmp/quillmere-double/dragon_cache/${encodeURIComponent(JSON.stringify(args.asset ?? null))}.png`,
    dd_get_queues: () => fx.queues,
    dd_get_summoner_spells: () => fx.summonerSpells,
    dd_get_items: () => fx.items,
    dd_get_runes: () => fx.runes,
    dd_get_rune_trees: () => fx.runeTrees,
    dd_get_champion_abilities: () => fx.championAbilities,
    // Champion statistics
    lolalytics_list_champions: () => fx.championList,
    lolalytics_get_tierlist: () => fx.tierList,
    lolalytics_get_champion: () => fx.championBuild,
    lolalytics_get_champion_build: () => ({}),
    lolalytics_get_champion_counters: () => ({}),
    lolalytics_get_opponent_build: () => fx.opponentBuild,
    lolalytics_get_champion_synergy: () => fx.championSynergy,
    // Player data
    api_get_riot_account_by_riot_id: () => fx.riotAccount,
    api_find_summoner: () => fx.foundSummoner,
    api_get_summoner_by_riot_id: () => fx.foundSummoner,
    api_get_ranked_entries_by_puuid: () => fx.rankedEntries,
    api_get_match_ids_by_puuid: (args) => (args.start === 0 ? fx.matches.map((m) => m.metadata.matchId) : []),
    api_get_match_by_id: (args) => {
      const match = fx.matches.find((m) => m.metadata.matchId === args.matchId);
      if (!match) throw backendTexts.notFound;
      return match;
    },
    api_get_matches_by_puuid: (args) => matchWindow(args),
    ...(options.world === "full-draft" ? fullDraftAnswers : {}),
  };
  const handlers: Record<string, PluginHandler | undefined> = {
    ...(commands as unknown as Record<string, PluginHandler>),
    "plugin:app|version": () => fx.appVersion,
    "plugin:event|listen": (args) => {
      registered.add(String(args.event));
      return null;
    },
    "plugin:event|unlisten": (args) => {
      registered.delete(String(args.event));
      return null;
    },
    "plugin:store|load": (args) => {
      const path = String(args.path);
      const open = stores.findIndex((s) => s.path === path);
      if (open >= 0) return open + 1;
      const data = new Map(Object.entries(structuredClone(disk.get(path) ?? {})));
      stores.push({ path, data, timer: null });
      return stores.length;
    },
    "plugin:store|get": (args) => {
      const s = storeOf(args.rid);
      const key = String(args.key);
      return s.data.has(key) ? [s.data.get(key), true] : [null, false];
    },
    "plugin:store|set": (args) => {
      const s = storeOf(args.rid);
      s.data.set(String(args.key), structuredClone(args.value));
      if (s.timer) clearTimeout(s.timer);
      s.timer = setTimeout(() => writeFile(s), autoSaveMs);
      return null;
    },
    "plugin:store|save": (args) => {
      writeFile(storeOf(args.rid));
      return null;
    },
    ...updateAnswers,
    "plugin:window|minimize": () => null,
    "plugin:window|toggle_maximize": () => null,
    "plugin:window|close": () => null,
  };

  const delayOf = (cmd: string) =>
    typeof latency === "number" ? latency : ((latency as Partial<Record<string, number>>)[cmd] ?? 0);

  const answer = async (cmd: string, args: Record<string, unknown>): Promise<unknown> => {
    const wait = delayOf(cmd);
    if (wait > 0) await new Promise((r) => setTimeout(r, wait));
    const failure = failures.get(cmd);
    if (failure && failure.times > 0) {
      failure.times -= 1;
      throw failure.text;
    }
    if (Object.hasOwn(values, cmd)) return structuredClone(values[cmd]);
    const h = handlers[cmd];
    if (!h) throw notFound(cmd);
    return h(args, double);
  };

  const transport: Transport = {
    invoke(cmd, args) {
      // What the program would see: the arguments as JSON.
      const sent = JSON.parse(JSON.stringify(args ?? {})) as Record<string, unknown>;
      calls.push({ cmd, args: sent, at: since() });
      return answer(cmd, sent).then((v) => (v === undefined ? null : v));
    },
    async listen(event, handler) {
      let set = listeners.get(event);
      if (!set) {
        set = new Set();
        listeners.set(event, set);
        try {
          await transport.invoke("plugin:event|listen", { event });
        } catch (err) {
          listeners.delete(event);
          throw err;
        }
      }
      set.add(handler);
      return () => {
        set.delete(handler);
      };
    },
  };

  const double = {
    transport,
    calls,
    writes,
    /** The names of the commands called so far, in order. */
    commands: () => calls.map((c) => c.cmd),
    /** Pushes an event to the page, as the program does. */
    emit(event: string, payload: unknown) {
      if (!registered.has(event)) return;
      for (const sink of sinks) sink(event, structuredClone(payload));
      for (const h of [...(listeners.get(event) ?? [])]) h(structuredClone(payload));
    },
    /** Also delivers every event to `sink` (the browser adapter's document). */
    addSink(sink: (event: string, payload: unknown) => void) {
      sinks.push(sink);
    },
    /** Changes the League client's state; pushes "lcu-status" like a watcher pass. */
    setConnected(value: boolean, push = true) {
      connected = value;
      if (push) double.emit("lcu-status", value);
    },
    /** Changes the snapshot; pushes "champ-select:update" unless told not to. */
    setSnapshot(value: object, push = true) {
      snapshot = value;
      if (push) double.emit("champ-select:update", value);
    },
    setValue(cmd: CallName, value: unknown) {
      values[cmd] = value;
    },
    setHandler<K extends CommandName>(cmd: K, h: Handler<K>) {
      delete values[cmd];
      handlers[cmd] = h as PluginHandler;
    },
    fail(cmd: CallName, text: string, times = Infinity) {
      failures.set(cmd, { text, times });
    },
    succeed(cmd: CallName) {
      failures.delete(cmd);
    },
    setLatency(value: number | Partial<Record<CallName, number>>) {
      latency = value;
    },
    /** A store file as last written (undefined while never written and not given). */
    file(path: string) {
      const f = disk.get(path);
      return f === undefined ? undefined : structuredClone(f);
    },
    listening: (event: string) => registered.has(event),
  };
  return double;
}

export type BridgeDouble = ReturnType<typeof createBridgeDouble>;
