import { describe, expect, it } from "vitest";
import { champSelectSnapshot, championBuild } from "../../../test/double/fixtures";
import { freshPage } from "../../../test/harness";
import { backendTexts } from "../../bridge/messages";
import { selectionFromBuild } from "../champion";
import { badgeView } from "./badge";
import { canApplyImport, classifyImportError, ImportQueue, importRunePage, runesKey, spellsKey, type ImportStatus } from "./rules";

const deferred = () => {
  let resolve!: (v: boolean) => void;
  const promise = new Promise<boolean>((r) => (resolve = r));
  return { promise, resolve };
};
const flush = () => new Promise((r) => setTimeout(r, 0));

describe("ImportQueue", () => {
  it("runs one task at a time, replaces a waiting one and remembers the applied key", async () => {
    const q = new ImportQueue();
    const ran: string[] = [];
    const first = deferred();
    const task = (key: string, result: Promise<boolean> | boolean, canRun = true) => ({
      key,
      canRun: () => canRun,
      run: () => (ran.push(key), Promise.resolve(result)),
    });
    expect(q.needsImport("a")).toBe(true);
    q.enqueue(task("a", first.promise));
    expect(q.needsImport("a")).toBe(false); // running in this generation
    q.enqueue(task("b", true));
    expect(q.needsImport("b")).toBe(false); // waiting
    q.enqueue(task("c", true));
    first.resolve(true);
    await flush();
    expect(ran).toEqual(["a", "c"]);
    expect(q.isApplied("c")).toBe(true);
    expect(q.needsImport("c")).toBe(false);
    const later = deferred();
    q.enqueue({ key: "d", canRun: () => true, run: () => later.promise });
    // Applied, but another write is on its way: the client may not hold it by then.
    expect(q.needsImport("c")).toBe(true);
    expect(q.isApplied("c")).toBe(false);
    later.resolve(false);
    await flush();
    expect(q.needsImport("d")).toBe(true);
  });

  it("does not count a success of an older generation, and drops a task that may not run", async () => {
    const q = new ImportQueue();
    const first = deferred();
    q.enqueue({ key: "a", canRun: () => true, run: () => first.promise });
    q.reset();
    expect(q.needsImport("a")).toBe(true); // running, but in an old generation
    first.resolve(true);
    await flush();
    expect(q.isApplied("a")).toBe(false);
    let ran = false;
    q.enqueue({ key: "b", canRun: () => false, run: async () => (ran = true) });
    await flush();
    expect(ran).toBe(false);
    expect(q.needsImport("b")).toBe(true);
  });

  it("forgets the waiting task and the applied key on reset", async () => {
    const q = new ImportQueue();
    q.enqueue({ key: "a", canRun: () => true, run: async () => true });
    await flush();
    expect(q.isApplied("a")).toBe(true);
    q.reset();
    expect(q.isApplied("a")).toBe(false);
  });
});

describe("keys and can-apply", () => {
  const selection = selectionFromBuild(championBuild);
  it("write the selection and the spell pair with their origin", () => {
    expect(runesKey(103, selection)).toBe("103:8100|8112|8139,8138,8135|8200|8226,8210|5008,5008,5001");
    expect(runesKey(103, undefined)).toBeUndefined();
    expect(spellsKey(103, "middle", championBuild, undefined)).toBe("103:middle:build:4:14");
    expect(spellsKey(103, "middle", championBuild, { spell1Id: 6, spell2Id: 4 })).toBe("103:middle:preferred:6:4");
    expect(spellsKey(103, "all", { summonerSpells: [] }, undefined)).toBe("103:all:build:-:-");
  });

  const snap = { ...champSelectSnapshot, championId: 0, championPickIntent: 103 };
  it.each([
    ["middle build, middle position", snap, championBuild, "middle", true],
    ["any lane for 'all'", snap, { ...championBuild, lane: "top" }, "all", true],
    ["'utility' meets 'support'", snap, { ...championBuild, lane: "support" }, "utility", true],
    ["lane mismatch", snap, championBuild, "jungle", false],
    ["not in champion select", { ...snap, phase: "InProgress" }, championBuild, "middle", false],
    ["another champion's build", { ...snap, championPickIntent: 157 }, championBuild, "middle", false],
    ["no current champion", { ...snap, championPickIntent: 0 }, championBuild, "middle", false],
    ["queue differs", { ...snap, queueId: 450 }, championBuild, "middle", false],
    ["ARAM build takes any position", { ...snap, queueId: 450 }, { ...championBuild, queue: "aram", lane: "all" }, "jungle", true],
  ] as const)("%s", (_, s, b, position, out) => {
    expect(canApplyImport(s, b, selection, position)).toBe(out);
  });
  it("needs a selection", () => {
    expect(canApplyImport(snap, championBuild, undefined, "middle")).toBe(false);
  });
});

describe("classifyImportError", () => {
  it.each([
    ["LCU not connected", "lcu_disconnected"],
    ["lcu NOT Connected", "lcu_disconnected"],
    [backendTexts.couldNotConnect, "lcu_disconnected"],
    ["COULDN'T CONNECT TO SERVER", "lcu_disconnected"],
    ["LCU PATCH /lol-champ-select/v1/session/my-selection → 404 Not Found", "command_error"],
    [backendTexts.timedOut, "command_error"],
    ["[json.exception.type_error.302] type must be array, but is null", "command_error"],
    ["No spell data available", "command_error"],
    ["os error 61", "command_error"],
    ["ECONNREFUSED", "command_error"],
    ["", "unknown"],
    [undefined, "unknown"],
  ])("%s → %s", (text, reason) => {
    expect(classifyImportError(text)).toBe(reason);
  });
});

describe("importRunePage", () => {
  it.each([
    ["created", { pageId: 7, status: "created" }, { kind: "ok", applied: "created" }],
    ["skipped", { pageId: 7, status: "skipped" }, { kind: "ok", applied: "skipped" }],
    ["no free slot", { pageId: null, status: "nofreeslot" }, { kind: "no-free-slot" }],
  ] as const)("%s", async (_, answer, out) => {
    const { double } = freshPage({ connected: true, values: { lcu_apply_rune_page: answer } });
    expect(await importRunePage(championBuild, selectionFromBuild(championBuild))).toEqual(out);
    expect(double.calls.find((c) => c.cmd === "lcu_apply_rune_page")?.args).toEqual({
      args: { name: "QUILLMERE — Ahri", primaryStyleId: 8100, subStyleId: 8200, selectedPerkIds: [8112, 8139, 8138, 8135, 8226, 8210, 5008, 5008, 5001] },
    });
  });

  it("answers failures as errors and never writes a page without rune data", async () => {
    const { double } = freshPage({ connected: false });
    expect(await importRunePage(championBuild, selectionFromBuild(championBuild))).toEqual({ kind: "error", message: "LCU not connected" });
    const calls = double.calls.length;
    const empty = selectionFromBuild({ ...championBuild, primaryRunes: undefined } as never);
    expect(await importRunePage(championBuild, empty)).toEqual({ kind: "error", message: "Runes data unavailable for this role." });
    expect(double.calls.length).toBe(calls);
  });
});

describe("import badge", () => {
  const idle: ImportStatus = { kind: "idle" };
  const pending: ImportStatus = { kind: "pending" };
  const ok: ImportStatus = { kind: "ok", applied: "created" };
  const error: ImportStatus = { kind: "error", message: "LCU not connected" };
  const noSlot: ImportStatus = { kind: "no-free-slot" };
  const flash: ImportStatus = { kind: "needs-flash" };
  it.each([
    [pending, error, "pending", "Importing", "Importing", "spinner"],
    [error, ok, "error", "Import failed", "Retry import", "warning"],
    [noSlot, flash, "warn", "No free rune page", "No free rune page", "warning"],
    [ok, flash, "warn", "Choose spells", "Choose spells", "warning"],
    [ok, ok, "ok", "Imported", "Imported", "check"],
    [ok, idle, "idle", "Partly imported", "Import", "import"],
    [idle, idle, "idle", "Not imported", "Import", "import"],
  ] as const)("%o + %o: %s", (runes, spells, tone, auto, manual, icon) => {
    expect(badgeView(runes, spells, true)).toMatchObject({ tone, label: auto, icon });
    // "Partly imported" exists only in automatic mode; manual falls to the next row.
    expect(badgeView(runes, spells, false)).toMatchObject({ label: manual, icon });
  });

  it("explains each target in the tooltip", () => {
    expect(badgeView(error, flash, true).lines).toEqual([
      "Runes: Import failed. LCU not connected",
      "Summoner spells: Choose your preferred spells here, or set Flash in the client to import the recommended pair.",
    ]);
    expect(badgeView({ kind: "ok", applied: "skipped" }, ok, false).lines).toEqual(["Runes: Imported.", "Summoner spells: Imported.", "Click to re-import both."]);
    expect(badgeView(noSlot, pending, true).lines).toEqual(["Runes: Free a rune page slot in the League client, then retry.", "Summoner spells: Importing…"]);
  });
});
