// The automatic import's bookkeeping: one queue per target, the keys that say
// what a write would put into the client, and when a write may happen.
import { errorMessage, invoke } from "../../bridge";
import { backendTexts } from "../../bridge/messages";
import type { ChampSelectSnapshot, ChampionBuild } from "../../bridge/types";
import { buildModeForSnapshot, toStatsLane, type LaneId } from "../../gamedata/vocabulary";
import { currentChampionId } from "../../state";
import { isWritableSelection, recommendedSpells, RUNES_UNAVAILABLE, runePageArgs, type RuneSelection, type SpellPair } from "../champion";

export type ImportStatus =
  | { kind: "idle" }
  | { kind: "pending" }
  | { kind: "ok"; applied?: "created" | "edited" | "skipped"; changed?: boolean }
  | { kind: "error"; message: string }
  | { kind: "no-free-slot" }
  | { kind: "needs-flash" };

export interface ImportTask {
  key: string;
  canRun: () => boolean;
  run: () => Promise<boolean>;
}

export class ImportQueue {
  private lastApplied: string | null = null;
  private running: ImportTask | null = null;
  private runningGeneration = -1;
  private pending: ImportTask | null = null;
  private generation = 0;
  private working = false;

  needsImport(key: string): boolean {
    if (this.pending?.key === key) return false;
    if (this.running?.key === key && this.runningGeneration === this.generation) return false;
    return this.lastApplied !== key || this.running !== null || this.pending !== null;
  }

  isApplied(key: string): boolean {
    return this.lastApplied === key && this.running === null;
  }

  enqueue(task: ImportTask): void {
    this.pending = task;
    if (!this.working) void this.work();
  }

  reset(): void {
    this.generation += 1;
    this.lastApplied = null;
    this.pending = null;
  }

  private async work() {
    this.working = true;
    try {
      while (this.pending) {
        const task = this.pending;
        this.pending = null;
        if (!task.canRun()) continue;
        const generation = this.generation;
        this.running = task;
        this.runningGeneration = generation;
        this.lastApplied = null;
        let ok = false;
        try {
          ok = await task.run();
        } catch {
          ok = false;
        }
        if (ok && generation === this.generation) this.lastApplied = task.key;
        this.running = null;
        this.runningGeneration = -1;
      }
    } finally {
      this.working = false;
    }
  }
}

const ids = (list: readonly number[]) => list.join(",");

export function runesKey(champion: number, s: RuneSelection | null | undefined): string | undefined {
  if (!s) return undefined;
  return `${champion}:${s.primaryStyleId}|${s.keystone}|${ids(s.primaryRunes)}|${s.subStyleId}|${ids(s.secondaryRunes)}|${ids(s.shards)}`;
}

const NO_SPELL = "-";

export function spellsKey(
  champion: number,
  position: string,
  build: Pick<ChampionBuild, "summonerSpells"> | null | undefined,
  preference: SpellPair | null | undefined,
): string {
  const pair = preference ?? recommendedSpells(build);
  const origin = preference ? "preferred" : "build";
  return `${champion}:${position}:${origin}:${pair?.spell1Id ?? NO_SPELL}:${pair?.spell2Id ?? NO_SPELL}`;
}

export function canApplyImport(
  snapshot: ChampSelectSnapshot,
  build: Pick<ChampionBuild, "champion" | "queue" | "lane"> | null | undefined,
  selection: RuneSelection | null | undefined,
  position: LaneId | string,
): boolean {
  const champion = currentChampionId(snapshot);
  if (snapshot.phase !== "ChampSelect" || champion <= 0 || !build || build.champion?.id !== champion || !selection) return false;
  if (build.queue !== buildModeForSnapshot(snapshot)) return false;
  return build.queue !== "ranked" || position === "all" || build.lane === toStatsLane(position);
}

export type ImportErrorReason = "lcu_disconnected" | "command_error" | "unknown";

// The back end's own texts for a client that is not there: no credentials,
// or its port closed since the watcher's last pass (curl's text).
const DISCONNECTED = [backendTexts.lcuNotConnected, backendTexts.couldNotConnect].map((t) => t.toLowerCase());

export function classifyImportError(message: string | null | undefined): ImportErrorReason {
  const m = (message ?? "").toLowerCase();
  if (m === "") return "unknown";
  return DISCONNECTED.some((d) => m.includes(d)) ? "lcu_disconnected" : "command_error";
}

export async function importRunePage(
  build: Pick<ChampionBuild, "champion">,
  selection: RuneSelection,
): Promise<Extract<ImportStatus, { kind: "ok" | "no-free-slot" | "error" }>> {
  // A page of zeros is a build without rune data: never sent to the client.
  if (!isWritableSelection(selection)) return { kind: "error", message: RUNES_UNAVAILABLE };
  try {
    const result = await invoke("lcu_apply_rune_page", { args: runePageArgs(selection, build.champion?.name ?? "") });
    if (result?.status === "nofreeslot") return { kind: "no-free-slot" };
    return { kind: "ok", applied: result?.status };
  } catch (err) {
    return { kind: "error", message: errorMessage(err, "") };
  }
}
