import { describe, expect, it } from "vitest";
import { championBuild } from "../../../test/double/fixtures";
import type { ChampionBuild, RuneTreeFull, SummonerSpellInfo } from "../../bridge/types";
import { freshPage } from "../../../test/harness";
import { importSpellPair, NO_SPELL_DATA } from "./importSpellPair";
import {
  chooseSpell,
  isWritableSelection,
  keepSmiteForJungle,
  pickPrimaryRune,
  pickSecondaryRune,
  pickShard,
  planSpellImport,
  runePageArgs,
  sameSelection,
  selectionFromBuild,
  selectionPerkIds,
  spellModeFor,
  spellOptionsFor,
  switchPrimaryTree,
  switchSecondaryTree,
  type RuneSelection,
  type SpellPair,
} from "./rules";
import { overrideKey } from "./useBuildSelection";

const rune = (id: number) => ({ id, icon: "perk-images/Styles/x.png", name: `R${id}`, shortDesc: null, longDesc: null });
const tree = (id: number, rows: number[][]): RuneTreeFull => ({ id, name: `T${id}`, icon: "", slots: rows.map((r) => r.map(rune)) });
const precision = tree(8000, [[8005, 8008], [9101, 9111], [9104, 9105], [8014, 8017]]);
const sorcery = tree(8200, [[8214, 8229], [8224, 8226], [8210, 8234], [8237, 8232]]);
const noKeystones = tree(8400, []);

const base: RuneSelection = {
  primaryStyleId: 8000,
  keystone: 8005,
  primaryRunes: [9101, 9104, 8014],
  subStyleId: 8200,
  secondaryRunes: [8224, 8210],
  shards: [5008, 5008, 5011],
};

describe("rune rules", () => {
  it("reads a build's page, zeros for missing fields, and lists its nine perks in order", () => {
    const s = selectionFromBuild(championBuild);
    expect(selectionPerkIds(s)).toEqual([8112, 8139, 8138, 8135, 8226, 8210, 5008, 5008, 5001]);
    expect(runePageArgs(s, "Ahri")).toEqual({
      name: "QUILLMERE — Ahri",
      primaryStyleId: 8100,
      subStyleId: 8200,
      selectedPerkIds: [8112, 8139, 8138, 8135, 8226, 8210, 5008, 5008, 5001],
    });
    const empty = selectionFromBuild({ ...championBuild, primaryRunes: undefined, statMods: undefined } as never);
    expect(empty).toMatchObject({ primaryStyleId: 0, keystone: 0, primaryRunes: [0, 0, 0], shards: [0, 0, 0], subStyleId: 8200 });
    expect(isWritableSelection(empty)).toBe(false);
    expect(isWritableSelection(s)).toBe(true);
  });

  it.each([
    ["keystone", (s: RuneSelection) => pickPrimaryRune(s, precision, 8008), { keystone: 8008 }],
    ["primary row 2 replaced", (s: RuneSelection) => pickPrimaryRune(s, precision, 9105), { primaryRunes: [9101, 9105, 8014] }],
    ["rune of another tree", (s: RuneSelection) => pickPrimaryRune(s, precision, 8226), {}],
    ["secondary keystone ignored", (s: RuneSelection) => pickSecondaryRune(s, sorcery, 8214), {}],
    ["secondary in first's row", (s: RuneSelection) => pickSecondaryRune(s, sorcery, 8226), { secondaryRunes: [8226, 8210] }],
    ["secondary in second's row", (s: RuneSelection) => pickSecondaryRune(s, sorcery, 8234), { secondaryRunes: [8224, 8234] }],
    ["secondary third row drops the older", (s: RuneSelection) => pickSecondaryRune(s, sorcery, 8237), { secondaryRunes: [8210, 8237] }],
    ["shard of the flex row", (s: RuneSelection) => pickShard(s, 1, 5010), { shards: [5008, 5010, 5011] }],
    ["same primary tree", (s: RuneSelection) => switchPrimaryTree(s, precision), {}],
    [
      "primary tree switch",
      (s: RuneSelection) => switchPrimaryTree({ ...s, subStyleId: 8100 }, sorcery),
      { primaryStyleId: 8200, keystone: 8214, primaryRunes: [8224, 8210, 8237], subStyleId: 8100, shards: [5008, 5008, 5011] },
    ],
    ["tree without rows keeps the keystone", (s: RuneSelection) => switchPrimaryTree(s, noKeystones), { primaryStyleId: 8400, keystone: 8005, primaryRunes: [0, 0, 0] }],
    ["secondary tree switch", (s: RuneSelection) => switchSecondaryTree(s, precision), { subStyleId: 8000, secondaryRunes: [9101, 9104] }],
  ])("%s", (_, f, change) => {
    expect(f(base)).toEqual({ ...base, ...change });
  });

  it("keeps two secondary rows: [A row 1, B row 2] + C row 3 gives [B, C], then D row 2 gives [D, C]", () => {
    const c = pickSecondaryRune(base, sorcery, 8237);
    expect(c.secondaryRunes).toEqual([8210, 8237]);
    expect(pickSecondaryRune(c, sorcery, 8234).secondaryRunes).toEqual([8234, 8237]);
  });

  it("compares selections by every position", () => {
    expect(sameSelection(base, { ...base, shards: [...base.shards] })).toBe(true);
    expect(sameSelection(base, { ...base, secondaryRunes: [8210, 8224] })).toBe(false);
  });

  it.each([
    [266, "ranked", "support", "266:support"],
    [266, "aram", "middle", "266:aram"],
    [266, "swift", "top", "266:swift"],
  ] as const)("override key of %i in %s (%s): %s", (id, mode, lane, key) => {
    expect(overrideKey(id, mode, lane)).toBe(key);
  });
});

const F = 4,
  S = 11,
  I = 14,
  G = 6,
  H = 7;
const p = (a: number, b: number): SpellPair => ({ spell1Id: a, spell2Id: b });

describe("spell rules", () => {
  it.each([
    ["non-jungle unchanged", p(F, I), "middle", undefined, p(F, I)],
    ["jungle with Smite unchanged", p(S, F), "jungle", undefined, p(S, F)],
    ["jungle keeps Flash in slot 2", p(I, F), "jungle", undefined, p(S, F)],
    ["jungle keeps slot 1 otherwise", p(F, I), "jungle", undefined, p(F, S)],
    ["jungle keeps the given slot", p(F, I), "jungle", "spell2Id", p(S, I)],
  ] as const)("keepSmiteForJungle: %s", (_, pair, pos, kept, out) => {
    expect(keepSmiteForJungle(pair, pos, kept)).toEqual(out);
  });

  it.each([
    ["jungle (F,S): Ignite into slot 2", p(F, S), "spell2Id", I, "jungle", p(S, I)],
    ["jungle (F,S): Flash into slot 2", p(F, S), "spell2Id", F, "jungle", p(S, F)],
    ["lane (F,I): Flash into slot 2 swaps", p(F, I), "spell2Id", F, "middle", p(I, F)],
    ["lane: the slot's own spell", p(F, I), "spell1Id", F, "middle", p(F, I)],
  ] as const)("chooseSpell: %s", (_, pair, slot, spell, pos, out) => {
    expect(chooseSpell(pair, slot, spell, pos)).toEqual(out);
  });

  it.each([
    ["(G,F) build (I,F) middle", p(I, F), p(G, F), "middle", undefined, { ...p(I, F), changed: true, needsFlash: false }],
    ["(G,H) top needs Flash", p(I, F), p(G, H), "top", undefined, { ...p(G, H), changed: false, needsFlash: true }],
    ["(G,H) jungle", p(I, F), p(G, H), "jungle", undefined, { ...p(G, S), changed: true, needsFlash: false }],
    ["(F,H) jungle", p(I, F), p(F, H), "jungle", undefined, { ...p(F, S), changed: true, needsFlash: false }],
    ["Flash already kept, nothing changes", p(F, I), p(F, I), "middle", undefined, { ...p(F, I), changed: false, needsFlash: false }],
    ["preferred ignores the player's Flash", p(F, I), p(G, H), "top", p(G, I), { ...p(G, I), changed: true, needsFlash: false }],
  ] as const)("planSpellImport: %s", (_, b, cur, pos, pref, out) => {
    expect(planSpellImport(b, cur, pos, pref)).toEqual(out);
  });

  it("names the spell mode and offers the mode's spells by name", () => {
    expect([spellModeFor("aram", "CLASSIC"), spellModeFor("swift"), spellModeFor("ranked", "URF"), spellModeFor("ranked", "")]).toEqual([
      "ARAM",
      "SWIFTPLAY",
      "URF",
      "CLASSIC",
    ]);
    const s = (key: string, id: string, name: string, modes: string[]): SummonerSpellInfo => ({ key, id, name, description: "", modes });
    const options = spellOptionsFor(
      [s("4", "SummonerFlash", "Flash", ["CLASSIC"]), s("1", "SummonerBoost", "Cleanse", ["CLASSIC"]), s("54", "Summoner_UltBookPlaceholder", "Placeholder", ["CLASSIC"]), s("32", "SummonerSnowball", "Mark", ["ARAM"])],
      "CLASSIC",
    );
    expect(options.map((o) => o.name)).toEqual(["Cleanse", "Flash"]);
  });
});

describe("importSpellPair", () => {
  const noSpells: ChampionBuild = { ...championBuild, summonerSpells: [] };
  const aram: ChampionBuild = { ...championBuild, queue: "aram", summonerSpells: [{ spells: [{ id: G, name: "Ghost" }, { id: F, name: "Flash" }] }] };
  it.each([
    ["no pair", noSpells, "middle", p(F, I), undefined, false, { kind: "error", message: NO_SPELL_DATA }, []],
    ["needs Flash", championBuild, "top", p(G, H), undefined, false, { kind: "needs-flash" }, []],
    ["nothing to change", championBuild, "middle", p(F, I), undefined, false, { kind: "ok", changed: false }, []],
    ["forced", championBuild, "middle", p(F, I), undefined, true, { kind: "ok", changed: true }, [p(F, I)]],
    ["ARAM never forces Smite", aram, "jungle", p(F, H), undefined, false, { kind: "ok", changed: true }, [p(F, G)]],
    ["ARAM preference kept as chosen", aram, "jungle", p(F, H), p(G, I), false, { kind: "ok", changed: true }, [p(G, I)]],
  ] as const)("%s", async (_, data, position, cur, pref, force, out, sent) => {
    const { double } = freshPage({ connected: true });
    const r = await importSpellPair({ data, position, userSpell1Id: cur.spell1Id, userSpell2Id: cur.spell2Id, preferredSpells: pref, force });
    expect(r).toEqual(out);
    expect(double.calls.filter((c) => c.cmd === "lcu_set_my_spells").map((c) => c.args)).toEqual(sent);
  });

  it("answers a refusal as its text", async () => {
    const { double } = freshPage({ connected: true });
    double.fail("lcu_set_my_spells", "LCU PATCH /lol-champ-select/v1/session/my-selection → 404 Not Found");
    const r = await importSpellPair({ data: championBuild, position: "middle", userSpell1Id: F, userSpell2Id: I, force: true });
    expect(r).toEqual({ kind: "error", message: "LCU PATCH /lol-champ-select/v1/session/my-selection → 404 Not Found" });
  });
});
