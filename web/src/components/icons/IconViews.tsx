// The icon views every screen uses, each one picture-with-tooltip
// (PictureWithTooltip). Each asks `useAsset` for nothing until its input can
// make a request, and shows its placeholder until the address is known.
// Their inputs are plain values, so each is memoised: a screen of a hundred
// icons redrawn for a change elsewhere (a lock-in, an import's status)
// skips them, and an icon redraws for its own picture or catalogue only.
import { memo } from "react";
import { useItems, useRunes, useSummonerSpells } from "../../gamedata/catalogues";
import { statShardIcon } from "../../gamedata/statShards";
import { ItemTooltipCard } from "../ItemTooltipCard";
import type { PictureFrame } from "./AssetPicture";
import { PictureWithTooltip, type PictureWithTooltipProps } from "./PictureWithTooltip";

const RUNE_ICON_PREFIX = "perk-images/Styles/";

interface ViewInputs extends PictureFrame {
  name?: string;
  tooltip?: boolean;
}

export const ChampionIconView = memo(function ChampionIconView({
  championId,
  name,
  tooltip = false,
  size = 56,
  className = "rounded-full",
  style,
}: ViewInputs & { championId: number }) {
  return (
    <PictureWithTooltip
      request={{ type: "CdChampionIcon", champion_id: championId }}
      fit="zoom"
      marker={{ "data-champion-icon": championId }}
      size={size}
      className={className}
      style={style}
      alt={name ?? ""}
      label={name}
      tooltip={tooltip}
    />
  );
});

export const ItemIconView = memo(function ItemIconView({
  itemId,
  name,
  tooltip = false,
  size = 32,
  className = "rounded-md",
  style,
}: ViewInputs & { itemId?: number | null }) {
  const picture = {
    request: itemId ? ({ type: "ItemIcon", item_id: itemId } as const) : null,
    fit: "cover" as const,
    size,
    className,
    style,
    alt: name ?? "",
  };
  if (!tooltip) return <PictureWithTooltip {...picture} label={name} />;
  return <ItemWithTooltip itemId={itemId} name={name} picture={picture} />;
});

// Only views with a tooltip need the item catalogue: the item's card when it
// is in the catalogue, else its name.
function ItemWithTooltip({
  itemId,
  name,
  picture,
}: {
  itemId?: number | null;
  name?: string;
  picture: Omit<PictureWithTooltipProps, "label">;
}) {
  const items = useItems();
  const item = itemId ? items?.get(itemId) : undefined;
  return (
    <PictureWithTooltip
      {...picture}
      label={item?.name || name}
      tooltip
      card={item ? <ItemTooltipCard item={item} /> : undefined}
    />
  );
}

export const SummonerSpellIconView = memo(function SummonerSpellIconView({
  spellId,
  name,
  tooltip = false,
  size = 28,
  className = "rounded-[4px]",
  style,
}: ViewInputs & { spellId?: number | null }) {
  const spells = useSummonerSpells();
  const spell = spellId != null ? spells?.get(spellId) : undefined;
  const label = name || spell?.name;
  return (
    <PictureWithTooltip
      request={spell ? { type: "SummonerSpell", spell_key: spell.id } : null}
      fit="cover"
      size={size}
      className={className}
      style={style}
      alt={label ?? ""}
      label={label}
      tooltip={tooltip}
      description={spell?.description}
    />
  );
});

export const RuneIconView = memo(function RuneIconView({
  runeId,
  name,
  tooltip = false,
  size = 32,
  className = "rounded-full",
  style,
}: ViewInputs & { runeId?: number | null }) {
  const runes = useRunes();
  const rune = runeId != null ? runes?.get(runeId) : undefined;
  const label = name || rune?.name;
  return (
    <PictureWithTooltip
      request={rune ? { type: "RuneIcon", rune_path: rune.icon.replace(RUNE_ICON_PREFIX, "") } : null}
      fit="contain"
      size={size}
      className={className}
      style={style}
      alt={label ?? ""}
      label={label}
      tooltip={tooltip}
      description={rune?.longDesc || rune?.shortDesc}
    />
  );
});

export const GameAssetIconView = memo(function GameAssetIconView({
  path,
  alt = "",
  title,
  size,
  className = "",
  style,
}: PictureFrame & { path?: string | null; alt?: string; title?: string }) {
  return (
    <PictureWithTooltip
      request={path ? { type: "CdGameAsset", path } : null}
      fit="contain"
      size={size}
      className={className}
      style={style}
      alt={alt}
      label={title ?? alt}
    />
  );
});

export const StatShardIconView = memo(function StatShardIconView({
  shardId,
  name,
  size = 28,
  className = "rounded-full",
  style,
}: PictureFrame & { shardId?: number | null; name?: string }) {
  return (
    <GameAssetIconView
      path={statShardIcon(shardId)}
      alt={name ?? ""}
      title={name}
      size={size}
      className={className}
      style={style}
    />
  );
});
