// The body of an item's tooltip: picture, name and cost, the stat lines, and
// the description below them with its keyword colours.
import { useMemo } from "react";
import { useAssetImage } from "../gamedata/assets/AssetProvider";
import { itemDescriptionBody, parseItemStats } from "../gamedata/items";
import type { ItemDetails } from "../gamedata/types";
import { DescriptionSurface } from "./DescriptionSurface";

const AMBER = "oklch(82.8% 0.189 84.429)";

export function ItemTooltipCard({ item }: { item: ItemDetails }) {
  const picture = useAssetImage({ type: "ItemIcon", item_id: item.id });
  const stats = useMemo(() => parseItemStats(item.description), [item.description]);
  const body = useMemo(() => itemDescriptionBody(item.description), [item.description]);
  const showCost = item.purchasable && item.goldTotal > 0;
  return (
    <div data-item-card={item.id} className="flex w-[18rem] flex-col gap-2 text-xs">
      <div className="flex items-center gap-2">
        {picture.url !== undefined ? (
          <img
            src={picture.url}
            alt=""
            draggable={false}
            onError={picture.onError}
            onLoad={picture.onLoad}
            className="h-10 w-10 shrink-0 rounded-md object-cover"
          />
        ) : null}
        <div className="min-w-0 flex-1 truncate text-sm font-semibold">{item.name}</div>
        {showCost ? (
          <div data-item-cost="" className="shrink-0 font-semibold tabular-nums" style={{ color: AMBER }}>
            {item.goldTotal.toLocaleString()}g
          </div>
        ) : null}
      </div>
      {stats.length > 0 ? (
        <ul data-item-stats="" className="flex flex-col gap-0.5">
          {stats.map((line, i) => (
            <li key={i} className="flex items-center gap-1.5">
              {line.meta.icon ? <img src={line.meta.icon} alt="" width={16} height={16} className="h-4 w-4 shrink-0" /> : null}
              <span className="font-semibold tabular-nums" style={{ color: line.meta.color }}>
                {line.value}
              </span>
              <span className="text-[var(--foreground)]">{line.label}</span>
            </li>
          ))}
        </ul>
      ) : null}
      {body.trim() !== "" ? <DescriptionSurface html={body} className="leading-snug" /> : null}
    </div>
  );
}
