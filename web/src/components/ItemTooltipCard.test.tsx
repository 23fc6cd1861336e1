import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { setTransport } from "../bridge";
import { AssetProvider } from "../gamedata/assets/AssetProvider";
import { freshPage } from "../../test/harness";
import { itemStatStyles } from "../gamedata/items";
import type { ItemDetails } from "../gamedata/types";
import { ItemTooltipCard } from "./ItemTooltipCard";

const base: ItemDetails = {
  id: 3078,
  name: "Trinity Force",
  description:
    "<mainText><stats><attention>36</attention> Attack Damage<br><attention>30%</attention> Attack Speed<br>Unique</stats>" +
    "<br><br><passive>Spellblade</passive><br>After using an Ability, your next Attack deals <physicalDamage>bonus damage</physicalDamage>.</mainText>",
  plaintext: "",
  goldTotal: 3333,
  goldBase: 333,
  goldSell: 2333,
  purchasable: true,
};

function draw(item: ItemDetails) {
  const { double } = freshPage();
  double.setHandler("dd_get_asset", (args) => `/cache/${(args.asset as { item_id: number }).item_id}.png`);
  return render(
    <AssetProvider>
      <ItemTooltipCard item={item} />
    </AssetProvider>,
  );
}

afterEach(() => {
  cleanup();
  setTransport(null);
});

describe("ItemTooltipCard", () => {
  it.each([
    ["a purchasable item with a cost", {}, `${(3333).toLocaleString()}g`],
    ["an item that is not purchasable", { purchasable: false }, null],
    ["an item whose total cost is 0", { goldTotal: 0 }, null],
  ])("shows the cost only for %s", (_name, change, cost) => {
    const { container } = draw({ ...base, ...change });
    expect(container.querySelector("[data-item-cost]")?.textContent ?? null).toBe(cost);
  });

  it("shows the stat lines in their styles and the body without leading breaks", async () => {
    const { container } = draw(base);
    await act(async () => new Promise((r) => setTimeout(r, 0)));
    const rows = Array.from(container.querySelectorAll("[data-item-stats] li"));
    expect(rows.map((r) => r.textContent)).toEqual(["36Attack Damage", "30%Attack Speed", "Unique"]);
    expect(rows[0].querySelector("img")?.getAttribute("src")).toBe(itemStatStyles[3].icon);
    expect(rows[2].querySelector("img")).toBeNull();
    const body = container.querySelector(".description-surface")!;
    expect(body.innerHTML).toBe(
      '<span class="item-passive">Spellblade</span><br>After using an Ability, your next Attack deals <span class="item-physicaldamage">bonus damage</span>.',
    );
    // The header picture appears once its address is known.
    expect(container.querySelector("[data-item-card] > div img")?.getAttribute("src")).toBe(
      "asset://localhost/" + encodeURIComponent("/cache/3078.png"),
    );
  });

  it("leaves out the stat rows and the body when the item has neither", () => {
    const { container } = draw({ ...base, description: "<mainText><stats></stats><br><br></mainText>" });
    expect(container.querySelector("[data-item-stats]")).toBeNull();
    expect(container.querySelector(".description-surface")).toBeNull();
  });

  it("shows two line breaks in a row as one", () => {
    const { container } = draw({ ...base, description: "a<br><br> <br>b<br>c" });
    expect(container.querySelector(".description-surface")!.innerHTML).toBe("a<br>b<br>c");
  });
});
