// The champion-select snapshot store: one page-wide value replaced by every
// "champ-select:update" event, and once by a catch-up call after
// subscribing, with the analytics events of entering and leaving a match.
// What an event leaves as it was keeps its identity (the whole value for an
// equal event, a pick list or a ban list otherwise), so that a component
// reading only that draws nothing again.
import { replaceEqualDeep } from "@tanstack/react-query";
import { useEffect, useSyncExternalStore } from "react";
import { trackEvent, type Properties } from "../analytics/analytics";
import { buildModeForSnapshot, clientPositionToLane, type BuildMode, type LaneId } from "../gamedata/vocabulary";
import { listen } from "../bridge/core";
import { invokeWithReport } from "../analytics/report";
import type { ChampSelectPick, ChampSelectSnapshot } from "../bridge/types";
import { IDLE_SNAPSHOT } from "../bridge/idleSnapshot";
import { pageLifetime } from "./pageLifetime";

export { IDLE_SNAPSHOT };

const MATCH_PHASES = new Set(["ChampSelect", "GameStart", "InProgress", "Reconnect"]);

export const isInMatch = (s: Pick<ChampSelectSnapshot, "phase">) => MATCH_PHASES.has(s.phase);
export const isInChampSelect = (s: Pick<ChampSelectSnapshot, "phase">) => s.phase === "ChampSelect";
/** The pick, else the declared intent; 0 for none. */
export const currentChampionId = (s: Pick<ChampSelectSnapshot, "championId" | "championPickIntent">) =>
  s.championId !== 0 ? s.championId : s.championPickIntent;
export const snapshotBuildMode = (s: ChampSelectSnapshot): BuildMode => buildModeForSnapshot(s);
export const snapshotPosition = (s: ChampSelectSnapshot): LaneId => clientPositionToLane(s.assignedPosition);

const picksEqual = (a: ChampSelectPick[] | undefined, b: ChampSelectPick[] | undefined) => {
  const x = a ?? [];
  const y = b ?? [];
  return (
    x.length === y.length &&
    x.every((p, i) => p.cellId === y[i].cellId && p.championId === y[i].championId && p.assignedPosition === y[i].assignedPosition)
  );
};

const idsEqual = (a: number[] | null | undefined, b: number[] | null | undefined, missing: number[] | null) => {
  const x = a === undefined ? missing : a;
  const y = b === undefined ? missing : b;
  if (x === null || y === null) return x === y;
  return x.length === y.length && x.every((v, i) => v === y[i]);
};

/** The catch-up comparison: every member the page acts on. */
export function snapshotsEqual(a: ChampSelectSnapshot, b: ChampSelectSnapshot): boolean {
  return (
    a.phase === b.phase &&
    a.queueId === b.queueId &&
    a.gameMode === b.gameMode &&
    a.localCellId === b.localCellId &&
    a.championId === b.championId &&
    a.championPickIntent === b.championPickIntent &&
    a.canHoverChampion === b.canHoverChampion &&
    a.pickLockedIn === b.pickLockedIn &&
    a.assignedPosition === b.assignedPosition &&
    a.spell1Id === b.spell1Id &&
    a.spell2Id === b.spell2Id &&
    picksEqual(a.allyPicks, b.allyPicks) &&
    picksEqual(a.enemyPicks, b.enemyPicks) &&
    idsEqual(a.bannedChampionIds, b.bannedChampionIds, []) &&
    idsEqual(a.myTeamBans, b.myTeamBans, []) &&
    idsEqual(a.theirTeamBans, b.theirTeamBans, []) &&
    idsEqual(a.unavailableChampionIds, b.unavailableChampionIds, null) &&
    idsEqual(a.pickableChampionIds, b.pickableChampionIds, null)
  );
}

/** The analytics events of one replacement, from the old value to the new. */
export function transitionEvents(before: ChampSelectSnapshot, after: ChampSelectSnapshot): [string, Properties?][] {
  const was = isInMatch(before);
  const is = isInMatch(after);
  if (!was && is) return [["champ_select.entered", { queueId: after.queueId, gameMode: after.gameMode }]];
  if (was && !is) return [["champ_select.exited"]];
  return [];
}

export interface SnapshotDeps {
  listen: typeof listen;
  invokeWithReport: (cmd: "lcu_get_champ_select_snapshot") => Promise<ChampSelectSnapshot>;
  track: (event: string, properties?: Properties) => void;
}

export function createChampSelectStore(deps: SnapshotDeps) {
  let value: ChampSelectSnapshot = IDLE_SNAPSHOT;
  let started = false;
  let eventSeen = false;
  const subscribers = new Set<() => void>();

  const replace = (incoming: ChampSelectSnapshot, withEvents: boolean) => {
    const before = value;
    const next = replaceEqualDeep(before, incoming);
    value = next;
    if (withEvents) for (const [name, props] of transitionEvents(before, next)) deps.track(name, props);
    for (const s of [...subscribers]) s();
  };

  const start = async () => {
    if (started) return;
    started = true;
    try {
      await deps.listen<ChampSelectSnapshot>("champ-select:update", (payload) => {
        eventSeen = true;
        replace(payload, true);
      });
    } catch {
      return; // no catch-up: the idle snapshot stays
    }
    let answer: ChampSelectSnapshot;
    try {
      answer = await deps.invokeWithReport("lcu_get_champ_select_snapshot");
    } catch {
      return; // reported; the value stays as events make it
    }
    // Every change after the listener's registration arrives as an event,
    // so an answer that comes after one is older than the value held.
    if (eventSeen || !answer || typeof answer !== "object") return;
    if (answer.phase !== value.phase) replace(answer, true);
    else if (!snapshotsEqual(answer, value)) replace(answer, false);
  };

  return {
    get: () => value,
    subscribe(listener: () => void) {
      subscribers.add(listener);
      return () => subscribers.delete(listener);
    },
    start,
  };
}

export const champSelectStore = pageLifetime(() => createChampSelectStore({ listen, invokeWithReport, track: trackEvent }));

/** The current snapshot; the first use starts the subscription. */
export function useChampSelect(): ChampSelectSnapshot {
  const s = champSelectStore();
  useEffect(() => void s.start(), [s]);
  return useSyncExternalStore(s.subscribe, s.get);
}

/**
 * One plain value read from the snapshot (a flag, a phase): a component
 * that reads only this draws again when this value changes, not at every
 * event of champion select.
 */
export function useChampSelectValue<T extends string | number | boolean>(select: (snapshot: ChampSelectSnapshot) => T): T {
  const s = champSelectStore();
  useEffect(() => void s.start(), [s]);
  return useSyncExternalStore(s.subscribe, () => select(s.get()));
}

/** Whether a match is on (champion select up to the game's end). */
export function useIsInMatch(): boolean {
  return useChampSelectValue(isInMatch);
}
