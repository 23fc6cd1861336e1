import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { freshPage } from "../../test/harness";
import { itemsQuery, runesQuery, shareLookup, summonerSpellsQuery } from "./catalogues";

const answering = (values: Record<string, unknown>) => freshPage({ values }).double;

const client = () => new QueryClient({ defaultOptions: { queries: { retry: false } } });

describe("catalogue lookups", () => {
  it("keys runes and rune trees by id, a later entry replacing an earlier one", async () => {
    const double = answering({
      dd_get_runes: [
        { id: 8100, icon: "perk-images/Styles/7200_Domination.png", name: "Domination", shortDesc: null, longDesc: null },
        { id: 8112, icon: "perk-images/Styles/Domination/Electrocute/Electrocute.png", name: "Old", shortDesc: "a", longDesc: null },
        { id: 8112, icon: "perk-images/Styles/Domination/Electrocute/Electrocute.png", name: "Electrocute", shortDesc: "b", longDesc: "c" },
      ],
    });
    const runes = await client().fetchQuery(runesQuery);
    expect(double.commands()).toEqual(["dd_get_runes"]);
    expect([...runes.keys()]).toEqual([8100, 8112]);
    expect(runes.get(8112)?.name).toBe("Electrocute");
    expect(runes.get(8100)?.name).toBe("Domination");
  });

  it("keys summoner spells by the number written in their key", async () => {
    answering({
      dd_get_summoner_spells: [
        { key: "4", id: "SummonerFlash", name: "Flash", description: "", modes: ["CLASSIC"] },
        { key: "14", id: "SummonerDot", name: "Ignite", description: "", modes: ["CLASSIC"] },
        { key: "x", id: "Broken", name: "Broken", description: "", modes: [] },
      ],
    });
    const spells = await client().fetchQuery(summonerSpellsQuery);
    expect([...spells.keys()]).toEqual([4, 14]);
    expect(spells.get(4)?.id).toBe("SummonerFlash");
  });

  it("turns items into the page's item records", async () => {
    answering({
      dd_get_items: [
        { id: 3031, name: "Infinity Edge", description: "d", plaintext: "p", gold_total: 3450, gold_base: 625, gold_sell: 2415, purchasable: true },
      ],
    });
    const items = await client().fetchQuery(itemsQuery);
    expect(items.get(3031)).toEqual({
      id: 3031,
      name: "Infinity Edge",
      description: "d",
      plaintext: "p",
      goldTotal: 3450,
      goldBase: 625,
      goldSell: 2415,
      purchasable: true,
    });
  });

  it.each([
    ["a failing command", { failures: { dd_get_items: "Failed to fetch items: timeout" } }],
    ["an answer that is no list", { values: { dd_get_items: { not: "a list" } } }],
  ])("fails on %s", async (_name, options) => {
    freshPage(options);
    await expect(client().fetchQuery(itemsQuery)).rejects.toBeTruthy();
  });
});

describe("a lookup fetched again", () => {
  const a = () => new Map([[1, { id: 1, name: "Flash" }], [2, { id: 2, name: "Ignite" }]]);
  it("is kept when equal, and keeps each unchanged entry otherwise", () => {
    const old = a();
    expect(shareLookup(old, a())).toBe(old);
    const changed = new Map([[1, { id: 1, name: "Flash" }], [2, { id: 2, name: "Ignite!" }]]);
    const shared = shareLookup(old, changed) as Map<number, unknown>;
    expect(shared).not.toBe(old);
    expect(shared.get(1)).toBe(old.get(1));
    expect(shared.get(2)).toEqual({ id: 2, name: "Ignite!" });
    const fewer = new Map([[1, { id: 1, name: "Flash" }]]);
    expect(shareLookup(old, fewer)).not.toBe(old);
  });
});
