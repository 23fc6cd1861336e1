// Writes the statistics relay's documents for the full draft of the page's
// double (test/double/draftWorld.ts) into tools/peersim, and the League
// client's event script of that draft, so that the simulated peers and the
// double tell the same story. Run: npm run fixtures:draft
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import {
  DRAFT_PATCH,
  draftChampion,
  draftChampionList,
  draftOpponentBuild,
  draftSynergy,
  draftTierList,
  draftTierRows,
  fullDraftSteps,
} from "../test/double/draftWorld";
import type { ChampSelectSnapshot } from "../src/bridge/types";

// The repository: from web/, where npm runs it.
const root = resolve(process.cwd(), "..");
const out = join(root, "tools/peersim/peers/stats_relay_fixtures/draft");
const write = (path: string, value: unknown) => {
  mkdirSync(join(path, ".."), { recursive: true });
  writeFileSync(path, JSON.stringify(value) + "\n");
};

const last = fullDraftSteps[fullDraftSteps.length - 1].snapshot;
const laneOf = new Map<number, string>();
for (const r of draftTierRows) if (!laneOf.has(r.cid) || r.laneRate > 50) laneOf.set(r.cid, r.lane);
const bySlug = new Map(draftChampionList.map((c) => [c.id, c.slug]));
const slug = (id: number) => bySlug.get(id)!;

write(join(out, "champions.json"), draftChampionList.map((c) => ({ ...c, lane: laneOf.get(c.id) ?? "support" })));
// As the double answers the whole list: its rows numbered (the relay numbers a lane's rows itself).
write(join(out, "tierlist.json"), draftTierList({}));

// The ten picks' pages under the lanes the analysis asks for; the relay fills in the filters.
const me = last.championId;
const picks = [...last.allyPicks, ...last.enemyPicks, { championId: me }];
// Lanes after the lane swap: Lee Sin top, Aatrox jungle.
const lanes: Record<number, string> = { 266: "jungle", 64: "top", 103: "middle", 222: "bottom", 412: "support", 134: "middle", 234: "jungle", 157: "top", 145: "bottom", 111: "support" };
for (const p of picks) {
  const doc = draftChampion({ slug: slug(p.championId), lane: lanes[p.championId] });
  write(join(out, "champion", `${slug(p.championId)}.json`), doc);
}
for (const p of last.allyPicks) {
  const s = slug(p.championId);
  write(join(out, "synergy", `${s}.json`), draftSynergy({ request: { slug: s, tier: "emerald_plus", region: "global", lane: lanes[p.championId], patch: DRAFT_PATCH } }));
}
for (const e of last.enemyPicks) {
  const request = { slug: slug(me), opponent: slug(e.championId), tier: "emerald_plus", region: "global", lane: "middle", opponentLane: lanes[e.championId], patch: DRAFT_PATCH };
  write(join(out, "opponent_build", `${slug(me)}-vs-${slug(e.championId)}.json`), draftOpponentBuild({ request }));
}

// The League client's side of the same draft: one step per snapshot.
const POSITIONS = ["top", "jungle", "middle", "bottom", "utility"];
function session(s: ChampSelectSnapshot) {
  const ally = new Map(s.allyPicks.map((p) => [p.cellId, p.championId]));
  const enemy = new Map(s.enemyPicks.map((p) => [p.cellId, p.championId]));
  const myTeam = POSITIONS.map((position, cellId) => ({
    cellId,
    championId: cellId === s.localCellId ? s.championId : (ally.get(cellId) ?? 0),
    championPickIntent: cellId === s.localCellId ? s.championPickIntent : 0,
    assignedPosition: position,
    spell1Id: 4,
    spell2Id: cellId === 1 ? 11 : 14,
  }));
  const theirTeam = [5, 6, 7, 8, 9].map((cellId) => ({ cellId, championId: enemy.get(cellId) ?? 0, assignedPosition: "" }));
  let id = 0;
  const bans = [...s.myTeamBans.map((c, i) => [i, c, true]), ...s.theirTeamBans.map((c, i) => [5 + i, c, false])].map(([cell, championId, isAlly]) => ({
    id: ++id, actorCellId: cell, championId, completed: true, isAllyAction: isAlly, isInProgress: false, type: "ban",
  }));
  const pick = (cellId: number, championId: number, isAlly: boolean) => {
    const mine = cellId === s.localCellId;
    const done = mine ? s.pickLockedIn : championId > 0;
    return { id: ++id, actorCellId: cellId, championId: mine ? s.championId || s.championPickIntent : championId, completed: done, isAllyAction: isAlly, isInProgress: !done, type: "pick" };
  };
  return {
    localPlayerCellId: s.localCellId,
    isSpectating: false,
    allowDuplicatePicks: false,
    bans: { myTeamBans: s.myTeamBans, theirTeamBans: s.theirTeamBans, numBans: 10 },
    myTeam,
    theirTeam,
    actions: [bans, [...myTeam.map((m) => pick(m.cellId, m.championId, true)), ...theirTeam.map((t) => pick(t.cellId, t.championId, false))]],
    timer: { phase: "BAN_PICK", adjustedTimeLeftInPhase: 27000, totalTimeInPhase: 30000 },
  };
}
const steps = fullDraftSteps.map(({ name, snapshot }, i) => ({
  name,
  state: {
    ...(i === 0
      ? { phase: "ChampSelect", gameflowSession: { phase: "ChampSelect", gameData: { gameId: 0, isCustomGame: false, queue: { id: 420, gameMode: "CLASSIC", type: "RANKED_SOLO_5x5" } } } }
      : {}),
    session: session(snapshot),
    pickable: draftChampionList.map((c) => c.id).filter((c) => !snapshot.unavailableChampionIds.includes(c)),
  },
  send: i === 0 ? ["phase", "session", "pickable"] : ["session", "pickable"],
}));
write(join(root, "tools/peersim/scenarios/lcu-ws-full-draft.json"), {
  about:
    "The page double's full ranked draft (web/test/double/draftWorld.ts), made by web/scripts/draft-relay-fixtures.ts: the local player in the middle lane (cell 2), bans, the ten picks, an enemy lane swap and the lock-in. Use with --stats-relay-fixtures tools/peersim/peers/stats_relay_fixtures/draft.",
  steps,
});
// The client's state once the draft is locked in, for a window that starts there.
write(join(root, "tools/peersim/scenarios/lcu-full-draft-locked.json"), { ...steps[0].state, ...steps[steps.length - 1].state, platformId: "EUW1" });
console.log("wrote", out);
