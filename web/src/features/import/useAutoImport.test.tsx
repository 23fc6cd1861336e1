// The automatic import on the bridge's double, on a fake clock: what is
// written, when, and what the statuses and events say.
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DoubleOptions } from "../../../test/double/double";
import { champSelectSnapshot, championBuild } from "../../../test/double/fixtures";
import type { ChampionBuild } from "../../bridge/types";
import { startTelemetry } from "../../analytics/analytics";
import { freshPage } from "../../../test/harness";
import { pickShard, selectionFromBuild } from "../champion";
import { useAutoImport, type AutoImportInput } from "./useAutoImport";

const build = (id: number, name: string): ChampionBuild => ({ ...championBuild, champion: { id, name } });
const AHRI = build(103, "Ahri");
const YASUO = build(157, "Yasuo");
const snap = (championPickIntent: number, extra: object = {}) => ({ ...champSelectSnapshot, championId: 0, championPickIntent, ...extra });
const input = (b: ChampionBuild, extra: Partial<AutoImportInput> = {}): AutoImportInput => ({
  build: b,
  selection: selectionFromBuild(b),
  position: "middle",
  spellPreference: undefined,
  ...extra,
});

async function start(initial: AutoImportInput, options: DoubleOptions = {}, withAnalytics = true) {
  const page = freshPage({
    connected: true,
    snapshot: snap(initial.build?.champion?.id ?? 0),
    analytics: { host: "http://127.0.0.1:9", projectKey: "phc_test" },
    ...options,
  });
  if (withAnalytics) await act(() => Promise.all([startTelemetry(true), vi.advanceTimersByTimeAsync(0)]));
  const hook = renderHook((p: AutoImportInput) => useAutoImport(p), { initialProps: initial });
  await act(() => vi.advanceTimersByTimeAsync(0));
  const runePages = () => page.double.calls.filter((c) => c.cmd === "lcu_apply_rune_page").map((c) => (c.args.args as { name: string }).name);
  const spellWrites = () => page.double.calls.filter((c) => c.cmd === "lcu_set_my_spells").map((c) => c.args);
  const hover = async (b: ChampionBuild, extra: Partial<AutoImportInput> = {}, snapExtra: object = {}) => {
    await act(async () => {
      page.double.setSnapshot(snap(b.champion!.id, snapExtra));
      hook.rerender(input(b, extra));
    });
  };
  const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
  return { ...page, hook, runePages, spellWrites, hover, wait };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("useAutoImport", () => {
  it("writes only the champion hovered for 500 ms, once", async () => {
    const t = await start(input(AHRI));
    await t.wait(300);
    await t.hover(YASUO);
    await t.wait(499);
    expect(t.runePages()).toEqual([]);
    await t.wait(1);
    expect(t.runePages()).toEqual(["QUILLMERE — Yasuo"]);
    expect(t.hook.result.current.status.runes).toEqual({ kind: "ok", applied: "created" });
    // The player holds Flash and Ignite already: the first spell import sends nothing.
    expect(t.spellWrites()).toEqual([]);
    expect(t.hook.result.current.status.spells).toEqual({ kind: "ok", changed: false });
    for (let i = 0; i < 3; i++) t.hook.rerender(input(YASUO));
    await t.wait(2000);
    expect(t.runePages()).toEqual(["QUILLMERE — Yasuo"]);
    expect(t.analytics.events().filter((e) => e.startsWith("auto_import.")).sort()).toEqual(["auto_import.runes_applied", "auto_import.spells_applied"]);
  });

  it("lets a hover wait behind a write in flight and drops that write's outcome", async () => {
    const t = await start(input(AHRI), { latency: { lcu_apply_rune_page: 1000 } });
    await t.wait(600); // Ahri's write is running
    expect(t.hook.result.current.status.runes.kind).toBe("pending");
    await t.hover(YASUO);
    expect(t.hook.result.current.status.runes.kind).toBe("idle");
    await t.wait(500); // Yasuo's task waits behind it
    expect(t.runePages()).toEqual(["QUILLMERE — Ahri"]);
    await t.wait(500);
    expect(t.runePages()).toEqual(["QUILLMERE — Ahri", "QUILLMERE — Yasuo"]);
    await t.wait(1000);
    expect(t.hook.result.current.status.runes).toEqual({ kind: "ok", applied: "created" });
    const runeEvents = t.analytics.calls.filter((c) => c.args[0] === "auto_import.runes_applied").map((c) => c.args[1]);
    expect(runeEvents).toEqual([{ championId: 157, position: "middle", source: "auto" }]);
  });

  it("runs only the last of three changes made while a write is in flight", async () => {
    const t = await start(input(AHRI), { latency: { lcu_apply_rune_page: 3000 } });
    await t.wait(600);
    const base = selectionFromBuild(AHRI);
    for (const shard of [5005, 5007, 5008]) {
      t.hook.rerender(input(AHRI, { selection: pickShard(base, 0, shard === 5008 ? 5005 : shard) }));
      await t.wait(600);
    }
    t.hook.rerender(input(AHRI, { selection: pickShard(base, 1, 5010) }));
    await t.wait(600);
    await t.wait(6000);
    const perks = t.double.calls.filter((c) => c.cmd === "lcu_apply_rune_page").map((c) => (c.args.args as { selectedPerkIds: number[] }).selectedPerkIds.slice(6));
    expect(perks).toEqual([
      [5008, 5008, 5001],
      [5008, 5010, 5001],
    ]);
  });

  it("shows an edit taken back as imported without writing", async () => {
    const t = await start(input(AHRI));
    await t.wait(600);
    const base = selectionFromBuild(AHRI);
    t.hook.rerender(input(AHRI, { selection: pickShard(base, 0, 5005) }));
    await t.wait(100);
    expect(t.hook.result.current.status.runes.kind).toBe("idle");
    t.hook.rerender(input(AHRI, { selection: base }));
    await t.wait(0);
    expect(t.hook.result.current.status.runes).toEqual({ kind: "ok", applied: "skipped" });
    await t.wait(1000);
    expect(t.runePages()).toEqual(["QUILLMERE — Ahri"]);
  });

  it("skips the first spell write when the spells match, and sends later ones and manual ones", async () => {
    const t = await start(input(AHRI));
    await t.wait(600);
    expect(t.spellWrites()).toEqual([]);
    // A chosen pair equal to the player's own: a later import, so it is sent.
    t.hook.rerender(input(AHRI, { spellPreference: { spell1Id: 4, spell2Id: 14 } }));
    await t.wait(600);
    expect(t.spellWrites()).toEqual([{ spell1Id: 4, spell2Id: 14 }]);
    await act(async () => t.hook.result.current.spells("manual"));
    await t.wait(0);
    expect(t.spellWrites()).toHaveLength(2);
    expect(t.hook.result.current.status.spells).toEqual({ kind: "ok", changed: true });
  });

  it("says 'needs Flash' without a write, and writes once the player takes Flash", async () => {
    const t = await start(input(AHRI), { snapshot: snap(103, { spell1Id: 6, spell2Id: 7 }) });
    await t.wait(600);
    expect(t.hook.result.current.status.spells).toEqual({ kind: "needs-flash" });
    expect(t.spellWrites()).toEqual([]);
    await t.hover(AHRI, {}, { spell1Id: 6, spell2Id: 4 });
    await t.wait(600);
    expect(t.spellWrites()).toEqual([{ spell1Id: 14, spell2Id: 4 }]);
  });

  it("waits for the stored setting while the settings still load, and writes nothing when it is off", async () => {
    const t = await start(input(AHRI), {
      files: { "settings.json": { autoImport: { enabled: false, tier: "emerald_plus", region: "global" } } },
      latency: { "plugin:store|get": 2000 },
    }, false);
    await t.wait(600);
    expect(t.runePages()).toEqual([]);
    await t.wait(3000);
    expect(t.runePages()).toEqual([]);
    expect(t.spellWrites()).toEqual([]);
  });

  it("drops a write in flight when champion select ends, without status or event", async () => {
    const t = await start(input(AHRI), { latency: { lcu_apply_rune_page: 1000 } });
    await t.wait(600);
    await act(async () => t.double.setSnapshot({ ...snap(103), phase: "GameStart" }));
    await t.wait(2000);
    expect(t.runePages()).toEqual(["QUILLMERE — Ahri"]);
    expect(t.hook.result.current.status.runes.kind).toBe("idle");
    // The spells had nothing to write and ended at once; the rune write's end is not reported.
    expect(t.analytics.events().filter((e) => e.startsWith("auto_import."))).toEqual(["auto_import.spells_applied"]);
  });

  it("reports a failure with its classified reason", async () => {
    const t = await start(input(AHRI), { failures: { lcu_apply_rune_page: "Couldn't connect to server" } });
    await t.wait(600);
    expect(t.hook.result.current.status.runes).toEqual({ kind: "error", message: "Couldn't connect to server" });
    const failed = t.analytics.calls.filter((c) => c.args[0] === "auto_import.failed").map((c) => c.args[1]);
    expect(failed).toEqual([{ target: "runes", reason: "lcu_disconnected", championId: 103 }]);
  });
});
