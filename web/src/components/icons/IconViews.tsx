// The icon views every screen uses. Each asks `useAsset` for nothing until
// its input can make a request, and shows its placeholder until the address
// is known.
import type { ReactNode } from "react";
import type { AssetRequest } from "../../lib/assets/assetKey";
import { useAssetImage } from "../../lib/assets/AssetProvider";
import { useItems, useRunes, useSummonerSpells } from "../../lib/gamedata/catalogues";
import { statShardIcon } from "../../lib/gamedata/statShards";
import { DescriptionTooltip, TooltipFrame } from "../DescriptionTooltip";
import { ItemTooltipCard } from "../ItemTooltipCard";
import { AssetPicture, type PictureFrame } from "./AssetPicture";

const RUNE_ICON_PREFIX = "perk-images/Styles/";

interface ViewInputs extends PictureFrame {
  name?: string;
  tooltip?: boolean;
}

/**
 * Flag off: the label as the element's plain hover text. Flag on: the
 * tooltip given, when there is a label to show.
 */
function withHover(
  label: string | undefined,
  tooltip: boolean,
  picture: (title: string | undefined) => ReactNode,
  tip: () => ReactNode,
): ReactNode {
  if (!tooltip) return picture(label);
  if (!label) return picture(undefined);
  return tip();
}

export function ChampionIconView({
  championId,
  name,
  tooltip = false,
  size = 56,
  className = "rounded-full",
  style,
}: ViewInputs & { championId: number }) {
  const request: AssetRequest = { type: "CdChampionIcon", champion_id: championId };
  const { url, onError, onLoad } = useAssetImage(request);
  // The icon's own border is hidden: the picture is enlarged about its centre
  // and clipped by the frame.
  const frame = (title: string | undefined) => (
    <span
      data-champion-icon={championId}
      title={title || undefined}
      className={`relative inline-block shrink-0 overflow-hidden bg-[var(--muted)] ${className}`}
      style={{ width: size, height: size, ...style }}
    >
      {url !== undefined ? (
        <img
          src={url}
          alt={name ?? ""}
          draggable={false}
          onError={onError}
          onLoad={onLoad}
          className="absolute inset-0 h-full w-full scale-[1.15] object-cover"
        />
      ) : null}
    </span>
  );
  return withHover(name, tooltip, frame, () => <DescriptionTooltip title={name!}>{frame(undefined)}</DescriptionTooltip>);
}

export function ItemIconView({
  itemId,
  name,
  tooltip = false,
  size = 32,
  className = "rounded-md",
  style,
}: ViewInputs & { itemId?: number | null }) {
  const picture = (title: string | undefined) => (
    <AssetPicture
      request={itemId ? { type: "ItemIcon", item_id: itemId } : null}
      fit="cover"
      size={size}
      className={className}
      style={style}
      alt={name ?? ""}
      title={title}
    />
  );
  if (!tooltip) return picture(name);
  return <ItemTooltip itemId={itemId} name={name} picture={picture} />;
}

// Only views with a tooltip need the item catalogue.
function ItemTooltip({
  itemId,
  name,
  picture,
}: {
  itemId?: number | null;
  name?: string;
  picture: (title: string | undefined) => ReactNode;
}) {
  const items = useItems();
  const item = itemId ? items?.get(itemId) : undefined;
  const label = item?.name || name;
  if (!label) return picture(undefined);
  if (item) return <TooltipFrame content={<ItemTooltipCard item={item} />}>{picture(undefined)}</TooltipFrame>;
  return <DescriptionTooltip title={label}>{picture(undefined)}</DescriptionTooltip>;
}

export function SummonerSpellIconView({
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
  const picture = (title: string | undefined) => (
    <AssetPicture
      request={spell ? { type: "SummonerSpell", spell_key: spell.id } : null}
      fit="cover"
      size={size}
      className={className}
      style={style}
      alt={label ?? ""}
      title={title}
    />
  );
  return withHover(label, tooltip, picture, () => (
    <DescriptionTooltip title={label!} description={spell?.description}>
      {picture(undefined)}
    </DescriptionTooltip>
  ));
}

export function RuneIconView({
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
  const picture = (title: string | undefined) => (
    <AssetPicture
      request={rune ? { type: "RuneIcon", rune_path: rune.icon.replace(RUNE_ICON_PREFIX, "") } : null}
      fit="contain"
      size={size}
      className={className}
      style={style}
      alt={label ?? ""}
      title={title}
    />
  );
  return withHover(label, tooltip, picture, () => (
    <DescriptionTooltip title={label!} description={rune?.longDesc || rune?.shortDesc}>
      {picture(undefined)}
    </DescriptionTooltip>
  ));
}

export function GameAssetIconView({
  path,
  alt = "",
  title,
  size,
  className = "",
  style,
}: PictureFrame & { path?: string | null; alt?: string; title?: string }) {
  return (
    <AssetPicture
      request={path ? { type: "CdGameAsset", path } : null}
      fit="contain"
      size={size}
      className={className}
      style={style}
      alt={alt}
      title={title ?? alt}
    />
  );
}

export function StatShardIconView({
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
}
