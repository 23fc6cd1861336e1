// The build screens' data at real size: the 15.12.1 catalogues of the
// repository's samples, turned into the commands' answers, and a build with
// full matchup lists for every opponent role.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import type { ChampionBuild, ItemInfo, Matchup, RuneInfo, RuneTreeFull, SummonerSpellInfo } from "../src/bridge/types";

const real = (name: string) => JSON.parse(readFileSync(resolve(import.meta.dirname, "../../tests/data/real", name), "utf8"));

type RawRune = { id: number; icon: string; name: string; shortDesc?: string; longDesc?: string };
const runesReforged = real("ddragon-15.12.1-pt_BR-runesReforged.json") as { id: number; icon: string; name: string; slots: { runes: RawRune[] }[] }[];
const toRune = (r: RawRune): RuneInfo => ({ id: r.id, icon: r.icon, name: r.name, shortDesc: r.shortDesc ?? null, longDesc: r.longDesc ?? null });

export const runeTrees: RuneTreeFull[] = runesReforged.map((t) => ({ id: t.id, name: t.name, icon: t.icon, slots: t.slots.map((s) => s.runes.map(toRune)) }));
export const runes: RuneInfo[] = runesReforged.flatMap((t) => [
  { id: t.id, icon: t.icon, name: t.name, shortDesc: null, longDesc: null },
  ...t.slots.flatMap((s) => s.runes.map(toRune)),
]);

const summoner = real("ddragon-15.12.1-pt_BR-summoner.json") as { data: Record<string, SummonerSpellInfo> };
export const summonerSpells: SummonerSpellInfo[] = Object.values(summoner.data).map((s) => ({
  key: s.key,
  id: s.id,
  name: s.name,
  description: s.description,
  modes: s.modes,
}));

type RawItem = { name: string; description: string; plaintext: string; gold: { base: number; total: number; sell: number; purchasable: boolean } };
const itemFile = real("ddragon-15.12.1-pt_BR-item.json") as { data: Record<string, RawItem> };
export const items: ItemInfo[] = Object.entries(itemFile.data).map(([id, i]) => ({
  id: Number(id),
  name: i.name,
  description: i.description,
  plaintext: i.plaintext,
  gold_total: i.gold.total,
  gold_base: i.gold.base,
  gold_sell: i.gold.sell,
  purchasable: i.gold.purchasable,
}));
const itemName = (id: number) => itemFile.data[String(id)]?.name ?? `Item ${id}`;

const championFile = real("ddragon-15.12.1-pt_BR-champion.json") as { data: Record<string, { key: string; id: string; name: string }> };
export const champions = Object.values(championFile.data).map((c) => ({ id: Number(c.key), name: c.name, slug: c.id.toLowerCase() }));

const roles = ["top", "jungle", "middle", "bottom", "support"] as const;
const matchups = (offset: number, strong: boolean, lane: string): Matchup[] =>
  Array.from({ length: 10 }, (_, i) => {
    const c = champions[(offset + i * 7) % champions.length];
    return {
      champion: { id: c.id, name: c.name, slug: c.slug },
      lane,
      winRate: strong ? 58.4 - i * 0.61 : 41.2 + i * 0.57,
      games: 21_480 - i * 1_733,
      delta2: strong ? 4.1 - i * 0.3 : -3.9 + i * 0.3,
    };
  });

const named = (ids: number[]) => ids.map((id) => ({ id, name: itemName(id) }));

/** A ranked middle-lane build of the champion: every member the panel draws, at the relay's sizes. */
export function realBuild(id: number, name: string, over: Partial<ChampionBuild> = {}): ChampionBuild {
  const byRole = Object.fromEntries(
    ["all", ...roles].map((r, k) => [r, { strongAgainst: matchups(k * 11, true, r === "all" ? roles[k % 5] : r), weakAgainst: matchups(k * 11 + 3, false, r === "all" ? roles[(k + 2) % 5] : r) }]),
  );
  return {
    champion: { id, name },
    queue: "ranked",
    lane: "middle",
    tier: "emerald_plus",
    region: "global",
    patch: "15.12",
    updatedAt: 1_749_600_000,
    stats: {
      winRate: 51.73,
      pickRate: 8.91,
      banRate: 4.12,
      rank: 7,
      rankTotal: 64,
      games: 184_223,
      tierGrade: "A+",
      gameAverageWinRate: 50.2,
      damage: { physical: 1480, magic: 19_870, true: 960 },
    },
    primaryRunes: { tree: { id: 8100 }, keystone: { id: 8112 }, runes: [{ id: 8139 }, { id: 8138 }, { id: 8106 }] },
    secondaryRunes: { tree: { id: 8200 }, runes: [{ id: 8226 }, { id: 8210 }] },
    statMods: { offense: { id: 5008 }, flex: { id: 5008 }, defense: { id: 5011 } },
    summonerSpells: [{ spells: [{ id: 4, name: "Flash" }, { id: 14, name: "Ignite" }] }],
    skillPriority: { order: ["Q", "E", "W"] },
    startingItems: [{ items: named([1056, 2003, 2003]) }],
    coreBuild: [{ items: named([6655, 3020, 4645]) }],
    item4: named([3157, 3089, 3135, 4646]).map((item) => ({ item })),
    item5: named([3089, 3135, 3157, 3102]).map((item) => ({ item })),
    item6: named([3135, 3089, 3102, 3116]).map((item) => ({ item })),
    strongAgainst: byRole.middle.strongAgainst,
    weakAgainst: byRole.middle.weakAgainst,
    matchupsByRole: byRole,
    ...over,
  };
}
