import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { setTransport } from "../../bridge";
import { AssetProvider, useAsset } from "../../gamedata/assets/AssetProvider";
import type { AssetRequest } from "../../gamedata/assets/assetKey";
import { freshPage } from "../../../test/harness";
import { ChampionIconView, GameAssetIconView, ItemIconView, RuneIconView, StatShardIconView, SummonerSpellIconView } from ".";

// The program behind the bridge: catalogue commands answer when the test
// says so, dd_get_asset at once with a path made from the request.
function program() {
  const { double } = freshPage();
  const held = new Map<string, { resolve: (v: unknown) => void; reject: (e: unknown) => void }>();
  for (const cmd of ["dd_get_summoner_spells", "dd_get_runes", "dd_get_items"] as const) {
    double.setHandler(cmd, () => new Promise((resolve, reject) => held.set(cmd, { resolve, reject })));
  }
  double.setHandler("dd_get_asset", (args) => `/cache/${Object.values(args.asset as AssetRequest).join("/")}.png`);
  return {
    get assetCalls() {
      return double.calls.filter((c) => c.cmd === "dd_get_asset").map((c) => c.args.asset);
    },
    get commands() {
      return double.commands();
    },
    answer: async (cmd: string, value: unknown) => {
      await act(async () => held.get(cmd)!.resolve(value));
    },
    fail: async (cmd: string, text: string) => {
      await act(async () => held.get(cmd)!.reject(text));
    },
  };
}

function page(children: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return (
    <QueryClientProvider client={client}>
      <AssetProvider>{children}</AssetProvider>
    </QueryClientProvider>
  );
}

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));
const url = (path: string) => "asset://localhost/" + encodeURIComponent(path);

afterEach(() => {
  cleanup();
  setTransport(null);
});

describe("useAsset", () => {
  it("fails outside AssetProvider", () => {
    function Bare() {
      useAsset({ type: "ItemIcon", item_id: 1 });
      return null;
    }
    const quiet = console.error;
    console.error = () => {};
    try {
      expect(() => render(<Bare />)).toThrow("useAsset must be used within <AssetProvider>");
    } finally {
      console.error = quiet;
    }
  });

  it("compares requests by key and draws a known picture on the first drawing", async () => {
    const p = program();
    const view = render(page(<ItemIconView itemId={3031} name="Infinity Edge" />));
    await settle();
    // Drawn again with a new request object of the same key: no new call.
    view.rerender(page(<ItemIconView itemId={3031} name="Infinity Edge" />));
    await settle();
    expect(p.assetCalls).toEqual([{ type: "ItemIcon", item_id: 3031 }]);
    expect(view.container.querySelector("img")?.getAttribute("src")).toBe(url("/cache/ItemIcon/3031.png"));
  });
});

describe("icon views", () => {
  it.each([
    ["an item slot with id 0", <ItemIconView itemId={0} />],
    ["an item slot without id", <ItemIconView itemId={null} name="Empty" />],
    ["a stat shard outside the table", <StatShardIconView shardId={9999} name="Nothing" />],
    ["a game asset without path", <GameAssetIconView path={null} alt="none" />],
  ])("%s shows the placeholder and asks nothing", async (_name, view) => {
    const p = program();
    const { container } = render(page(view));
    await settle();
    expect(p.assetCalls).toEqual([]);
    expect(container.querySelector("[data-placeholder]")).not.toBeNull();
    expect(container.querySelector("img")).toBeNull();
  });

  it("asks for a summoner spell's picture only once the spell is in its lookup", async () => {
    const p = program();
    const { container } = render(page(<SummonerSpellIconView spellId={4} />));
    await settle();
    expect(p.commands).toEqual(["dd_get_summoner_spells"]);
    expect(container.querySelector("[data-placeholder]")).not.toBeNull();
    await p.answer("dd_get_summoner_spells", [
      { key: "4", id: "SummonerFlash", name: "Flash", description: "Teleports.", modes: ["CLASSIC"] },
    ]);
    await settle();
    expect(p.assetCalls).toEqual([{ type: "SummonerSpell", spell_key: "SummonerFlash" }]);
    const img = container.querySelector("img")!;
    expect(img.getAttribute("src")).toBe(url("/cache/SummonerSpell/SummonerFlash.png"));
    // Without a given name, the spell's own name is the hover text.
    expect(img.getAttribute("title")).toBe("Flash");
  });

  it("keeps the placeholder and the given name when a catalogue fails", async () => {
    const p = program();
    const { container } = render(page(<RuneIconView runeId={8112} name="Electrocute" />));
    await settle();
    await p.fail("dd_get_runes", "Failed to fetch rune trees: timeout");
    await settle();
    expect(p.assetCalls).toEqual([]);
    expect(container.querySelector("[data-placeholder]")?.getAttribute("title")).toBe("Electrocute");
  });

  it("finds a rune tree's icon in the rune list and strips the style prefix", async () => {
    const p = program();
    render(
      page(
        <>
          <RuneIconView runeId={8100} />
          <RuneIconView runeId={8112} />
        </>,
      ),
    );
    await settle();
    await p.answer("dd_get_runes", [
      { id: 8100, icon: "perk-images/Styles/7200_Domination.png", name: "Domination", shortDesc: null, longDesc: null },
      { id: 8112, icon: "perk-images/Styles/Domination/Electrocute/Electrocute.png", name: "Electrocute", shortDesc: "s", longDesc: null },
    ]);
    await settle();
    expect(p.assetCalls).toEqual([
      { type: "RuneIcon", rune_path: "7200_Domination.png" },
      { type: "RuneIcon", rune_path: "Domination/Electrocute/Electrocute.png" },
    ]);
  });

  it("shows stat shards and champions through their game-data requests", async () => {
    const p = program();
    const { container } = render(
      page(
        <>
          <StatShardIconView shardId={5008} name="Adaptive Force" />
          <ChampionIconView championId={103} name="Ahri" />
        </>,
      ),
    );
    await settle();
    expect(p.assetCalls).toEqual([
      { type: "CdGameAsset", path: "v1/perk-images/statmods/statmodsadaptiveforceicon.png" },
      { type: "CdChampionIcon", champion_id: 103 },
    ]);
    const [shard, champion] = Array.from(container.querySelectorAll("img"));
    expect(shard.getAttribute("title")).toBe("Adaptive Force");
    expect(shard.getAttribute("alt")).toBe("Adaptive Force");
    expect(champion.closest("[data-champion-icon]")?.getAttribute("title")).toBe("Ahri");
  });
});

describe("icon views with the tooltip flag", () => {
  // Radix measures its trigger; jsdom has no layout.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;

  const catalogues: Record<string, unknown> = {
    dd_get_summoner_spells: [{ key: "4", id: "SummonerFlash", name: "Flash", description: "Teleports <b>a short</b> way.<br><br>Hop.", modes: [] }],
    dd_get_runes: [
      { id: 8112, icon: "perk-images/Styles/Domination/Electrocute/Electrocute.png", name: "Electrocute", shortDesc: "short", longDesc: "<font color='#ff0000'>long</font>" },
      { id: 8126, icon: "perk-images/Styles/Domination/CheapShot/CheapShot.png", name: "Cheap Shot", shortDesc: "only short", longDesc: null },
    ],
    dd_get_items: [
      { id: 3031, name: "Infinity Edge", description: "<stats>65 Attack Damage</stats>", plaintext: "", gold_total: 3450, gold_base: 625, gold_sell: 2415, purchasable: true },
    ],
  };

  // What hovering shows: the tooltip's title and description, or the item
  // card; null when the view has no tooltip. Focus opens a tooltip at once.
  async function hover(view: ReactElement) {
    const p = program();
    const { container } = render(page(view));
    await settle();
    for (const cmd of ["dd_get_summoner_spells", "dd_get_runes", "dd_get_items"] as const) {
      if (p.commands.includes(cmd)) await p.answer(cmd, catalogues[cmd]);
    }
    await settle();
    const titled = container.querySelector("[title]");
    const trigger = container.querySelector("[data-state]");
    if (!trigger) return { tooltip: null, hoverText: titled?.getAttribute("title") ?? null };
    await act(async () => void fireEvent.focus(trigger));
    const card = document.querySelector("[data-item-card]");
    const tip = document.querySelector("[data-testid='description-tooltip']");
    const tooltip = card
      ? `card ${card.getAttribute("data-item-card")}`
      : [tip?.firstElementChild?.textContent, tip?.querySelector(".description-surface")?.innerHTML ?? null];
    return { tooltip, hoverText: titled?.getAttribute("title") ?? null };
  }

  // Radix's tooltip parts mounted in the tree `el` is drawn in.
  const radixParts = (el: Element) => {
    const key = Object.keys(el).find((k) => k.startsWith("__reactFiber$"))!;
    type Fiber = { child: Fiber | null; sibling: Fiber | null; return: Fiber | null; elementType: { displayName?: string } | string | null; stateNode: { current?: Fiber } };
    let f = (el as unknown as Record<string, Fiber>)[key]!;
    while (f.return) f = f.return;
    const stack = [f.stateNode.current!];
    let n = 0;
    while (stack.length) {
      const x = stack.pop()!;
      const name = typeof x.elementType === "object" || typeof x.elementType === "function" ? x.elementType?.displayName : undefined;
      if (name === "Tooltip" || name === "TooltipProvider" || name === "TooltipTrigger") n++;
      if (x.sibling) stack.push(x.sibling);
      if (x.child) stack.push(x.child);
    }
    return n;
  };

  it("draws no tooltip parts while closed, and the first focus draws them around the same trigger, which opens", async () => {
    program();
    const { container } = render(
      page(
        <>
          <ChampionIconView championId={103} name="Ahri" tooltip />
          <ChampionIconView championId={134} name="Syndra" tooltip />
          <ChampionIconView championId={61} name="Orianna" tooltip />
        </>,
      ),
    );
    await settle();
    const triggers = [...container.querySelectorAll("[data-state]")];
    expect(triggers.map((t) => t.getAttribute("data-state"))).toEqual(["closed", "closed", "closed"]);
    expect(radixParts(triggers[0]!)).toBe(0);
    await act(async () => void fireEvent.focus(triggers[1]!));
    // Only the focused one's.
    expect(radixParts(triggers[0]!)).toBe(1);
    expect([...container.querySelectorAll("[data-state]")]).toEqual(triggers);
    expect(triggers[1]!.getAttribute("data-state")).toBe("instant-open");
    expect(document.querySelector("[data-testid='description-tooltip']")?.firstElementChild?.textContent).toBe("Syndra");
  });

  it.each<[string, ReactElement, unknown]>([
    ["a champion with a name", <ChampionIconView championId={103} name="Ahri" tooltip />, ["Ahri", null]],
    ["a champion without a name: neither", <ChampionIconView championId={103} tooltip />, null],
    ["an item in the lookup: its card", <ItemIconView itemId={3031} name="IE" tooltip />, "card 3031"],
    ["an item not in the lookup: the given name", <ItemIconView itemId={9999} name="Mystery" tooltip />, ["Mystery", null]],
    ["an empty slot without a name: neither", <ItemIconView itemId={0} tooltip />, null],
    ["a spell: its name and sanitised description", <SummonerSpellIconView spellId={4} tooltip />, ["Flash", "Teleports <b>a short</b> way.<br>Hop."]],
    ["a spell with a given name", <SummonerSpellIconView spellId={4} name="Blink" tooltip />, ["Blink", "Teleports <b>a short</b> way.<br>Hop."]],
    ["a rune: its long description", <RuneIconView runeId={8112} tooltip />, ["Electrocute", '<font color="#ff0000">long</font>']],
    ["a rune without one: its short description", <RuneIconView runeId={8126} tooltip />, ["Cheap Shot", "only short"]],
  ])("%s", async (_name, view, tooltip) => {
    const shown = await hover(view);
    expect(shown.tooltip).toEqual(tooltip);
    // The tooltip replaces the plain hover text.
    expect(shown.hoverText).toBeNull();
  });
});
