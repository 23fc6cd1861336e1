// The back end's snapshot outside champion select. The page starts from it
// before the first answer, and the bridge's double answers it until a test
// says otherwise, so both come from here.
import type { ChampSelectSnapshot } from "./types";

export const IDLE_SNAPSHOT: Readonly<ChampSelectSnapshot> = Object.freeze({
  phase: "None",
  queueId: -1,
  gameMode: "",
  localCellId: -1,
  championId: 0,
  championPickIntent: 0,
  canHoverChampion: false,
  pickLockedIn: false,
  assignedPosition: "",
  spell1Id: 0,
  spell2Id: 0,
  enemyPicks: [],
  allyPicks: [],
  bannedChampionIds: [],
  myTeamBans: [],
  theirTeamBans: [],
  unavailableChampionIds: [],
  pickableChampionIds: null,
});
