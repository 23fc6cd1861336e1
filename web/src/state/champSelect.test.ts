import { afterEach, describe, expect, it, vi } from "vitest";
import { champSelectSnapshot, idleSnapshot } from "../../test/double/fixtures";
import { createBridgeDouble } from "../../test/double/double";
import { createChampSelectStore, currentChampionId, IDLE_SNAPSHOT, snapshotsEqual, transitionEvents } from "./champSelect";
import type { ChampSelectSnapshot } from "../bridge/types";

const inSelect = champSelectSnapshot;
const withPhase = (phase: string, base: ChampSelectSnapshot = inSelect) => ({ ...base, phase });

describe("snapshot comparison", () => {
  const changed: [string, Partial<ChampSelectSnapshot> | ((s: ChampSelectSnapshot) => unknown)][] = [
    ["phase", { phase: "GameStart" }],
    ["queueId", { queueId: 440 }],
    ["gameMode", { gameMode: "ARAM" }],
    ["localCellId", { localCellId: 3 }],
    ["championId", { championId: 103 }],
    ["championPickIntent", { championPickIntent: 0 }],
    ["canHoverChampion", { canHoverChampion: false }],
    ["pickLockedIn", { pickLockedIn: true }],
    ["assignedPosition", { assignedPosition: "top" }],
    ["spell1Id", { spell1Id: 3 }],
    ["spell2Id", { spell2Id: 3 }],
    ["an ally's champion", { allyPicks: [{ cellId: 0, championId: 1, assignedPosition: "top" }, inSelect.allyPicks[1]] }],
    ["an enemy's position", { enemyPicks: [{ cellId: 5, championId: 157, assignedPosition: "middle" }] }],
    ["one more ally", { allyPicks: [...inSelect.allyPicks, { cellId: 3, championId: 1, assignedPosition: "" }] }],
    ["bans in another order", { bannedChampionIds: [238, 86] }],
    ["my team's bans", { myTeamBans: [] }],
    ["their bans", { theirTeamBans: [1] }],
    ["unavailable", { unavailableChampionIds: [64] }],
    ["pickable to unknown", { pickableChampionIds: null }],
  ];
  it.each(changed)("differs in %s", (_, change) => {
    expect(snapshotsEqual(inSelect, { ...inSelect, ...(change as Partial<ChampSelectSnapshot>) })).toBe(false);
  });

  it("is equal for a copy, and counts missing pick and ban lists as empty", () => {
    expect(snapshotsEqual(inSelect, structuredClone(inSelect))).toBe(true);
    const { allyPicks: _a, bannedChampionIds: _b, myTeamBans: _m, ...missing } = { ...IDLE_SNAPSHOT };
    expect(snapshotsEqual(IDLE_SNAPSHOT, missing as ChampSelectSnapshot)).toBe(true);
  });

  it("lets null pickable ids equal only null", () => {
    expect(snapshotsEqual(IDLE_SNAPSHOT, { ...IDLE_SNAPSHOT, pickableChampionIds: [] })).toBe(false);
  });
});

describe("transition events", () => {
  it.each([
    ["None", "ChampSelect", [["champ_select.entered", { queueId: 420, gameMode: "CLASSIC" }]]],
    ["None", "Reconnect", [["champ_select.entered", { queueId: 420, gameMode: "CLASSIC" }]]],
    ["ChampSelect", "InProgress", []],
    ["InProgress", "None", [["champ_select.exited"]]],
    ["GameStart", "Lobby", [["champ_select.exited"]]],
    ["ChampSelect", "ChampSelect", []],
    ["Lobby", "None", []],
  ])("%s to %s", (from, to, events) => {
    expect(transitionEvents(withPhase(from), withPhase(to))).toEqual(events);
  });

  it("current champion: the pick, else the intent", () => {
    expect(currentChampionId({ championId: 0, championPickIntent: 103 })).toBe(103);
    expect(currentChampionId({ championId: 99, championPickIntent: 103 })).toBe(99);
  });
});

function setup(opts: Parameters<typeof createBridgeDouble>[0] = {}) {
  const double = createBridgeDouble(opts);
  const tracked: unknown[][] = [];
  const reported: string[] = [];
  const store = createChampSelectStore({
    listen: (e, h) => double.transport.listen(e, h as (p: unknown) => void),
    invokeWithReport: <T,>(cmd: string) =>
      double.transport.invoke(cmd, {}).catch((e) => {
        reported.push(cmd);
        throw e;
      }) as Promise<T>,
    track: (...a) => void tracked.push(a),
  });
  let redraws = 0;
  store.subscribe(() => redraws++);
  return { double, store, tracked, reported, redraws: () => redraws };
}

describe("the snapshot store", () => {
  afterEach(() => void vi.useRealTimers());

  it("takes a catch-up answer of another phase with its transition event", async () => {
    const s = setup({ snapshot: inSelect });
    await s.store.start();
    expect(s.store.get()).toEqual(inSelect);
    expect(s.tracked).toEqual([["champ_select.entered", { queueId: 420, gameMode: "CLASSIC" }]]);
    expect(s.double.commands()).toEqual(["plugin:event|listen", "lcu_get_champ_select_snapshot"]);
  });

  it("takes a catch-up answer of the same phase that differs, without events; an equal one changes nothing", async () => {
    const s = setup({ snapshot: { ...idleSnapshot, pickableChampionIds: [] } });
    await s.store.start();
    expect(s.store.get().pickableChampionIds).toEqual([]);
    expect(s.tracked).toEqual([]);
    expect(s.redraws()).toBe(1);

    const t = setup({ snapshot: structuredClone(idleSnapshot) });
    await t.store.start();
    expect(t.store.get()).toBe(IDLE_SNAPSHOT);
    expect(t.redraws()).toBe(0);
  });

  it("drops a catch-up answer that arrives after an event", async () => {
    // The answer leaves 30 ms after the question on the fake clock.
    vi.useFakeTimers();
    const s = setup({ snapshot: inSelect, latency: { lcu_get_champ_select_snapshot: 30 } });
    const starting = s.store.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(s.double.commands()).toEqual(["plugin:event|listen", "lcu_get_champ_select_snapshot"]);
    // Newer than the answer on its way.
    s.double.emit("champ-select:update", withPhase("InProgress"));
    await vi.advanceTimersByTimeAsync(30);
    await starting;
    expect(s.store.get().phase).toBe("InProgress");
    expect(s.tracked).toEqual([["champ_select.entered", { queueId: 420, gameMode: "CLASSIC" }]]);
  });

  it("applies every event, an equal one too, with events only on a change of match", async () => {
    const s = setup();
    await s.store.start();
    s.double.emit("champ-select:update", inSelect);
    s.double.emit("champ-select:update", inSelect);
    s.double.emit("champ-select:update", withPhase("InProgress"));
    s.double.emit("champ-select:update", idleSnapshot);
    expect(s.redraws()).toBe(4);
    expect(s.tracked.map((t) => t[0])).toEqual(["champ_select.entered", "champ_select.exited"]);
  });

  it("keeps what an event leaves unchanged as it was: the whole value for an equal one, each unchanged list otherwise", async () => {
    const s = setup();
    await s.store.start();
    s.double.emit("champ-select:update", inSelect);
    const first = s.store.get();
    s.double.emit("champ-select:update", structuredClone(inSelect));
    expect(s.store.get()).toBe(first);
    s.double.emit("champ-select:update", { ...structuredClone(inSelect), championPickIntent: 134 });
    const next = s.store.get();
    expect(next).not.toBe(first);
    expect(next.championPickIntent).toBe(134);
    expect([next.allyPicks, next.enemyPicks, next.bannedChampionIds]).toEqual([first.allyPicks, first.enemyPicks, first.bannedChampionIds]);
    for (const list of ["allyPicks", "enemyPicks", "bannedChampionIds", "myTeamBans", "theirTeamBans"] as const) expect(next[list]).toBe(first[list]);
  });

  it("starts once, however often it is asked", async () => {
    const s = setup();
    await Promise.all([s.store.start(), s.store.start(), s.store.start()]);
    expect(s.double.commands()).toEqual(["plugin:event|listen", "lcu_get_champ_select_snapshot"]);
  });

  it("makes no catch-up call when the listener cannot be registered; reports a failed catch-up", async () => {
    const s = setup({ failures: { "plugin:event|listen": "Command plugin:event|listen not allowed by ACL" } });
    await s.store.start();
    expect(s.double.commands()).toEqual(["plugin:event|listen"]);
    expect(s.store.get()).toBe(IDLE_SNAPSHOT);

    const t = setup({ failures: { lcu_get_champ_select_snapshot: "poisoned" } });
    await t.store.start();
    expect(t.reported).toEqual(["lcu_get_champ_select_snapshot"]);
    expect(t.store.get()).toBe(IDLE_SNAPSHOT);
  });
});
