// The key of an image request: what the page-wide caches are indexed by.
import type { AssetRequest } from "../../bridge/types";

export type { AssetRequest };

export type AssetKind = AssetRequest["type"];

/**
 * The kind, then the kind's fields in a fixed order, joined by colons.
 * Numbers in plain decimal, texts as they are (no case folding, no
 * encoding): two requests are the same image exactly when their keys are
 * equal, so "CdRankedEmblem:GOLD" and "CdRankedEmblem:gold" are two keys.
 */
export function assetKey(request: AssetRequest): string {
  const r = request;
  switch (r.type) {
    case "ProfileIcon":
      return `ProfileIcon:${r.icon_id}`;
    case "ChampionIcon":
      return `ChampionIcon:${r.champion_key}`;
    case "ItemIcon":
      return `ItemIcon:${r.item_id}`;
    case "SummonerSpell":
      return `SummonerSpell:${r.spell_key}`;
    case "ChampionPassive":
      return `ChampionPassive:${r.filename}`;
    case "ChampionSpellIcon":
      return `ChampionSpellIcon:${r.filename}`;
    case "ChampionSplash":
      return `ChampionSplash:${r.champion_key}:${r.skin_num}`;
    case "ChampionLoading":
      return `ChampionLoading:${r.champion_key}:${r.skin_num}`;
    case "RuneIcon":
      return `RuneIcon:${r.rune_path}`;
    case "CdRankedEmblem":
      return `CdRankedEmblem:${r.tier}`;
    case "CdRankedMiniCrest":
      return `CdRankedMiniCrest:${r.tier}`;
    case "CdChampionIcon":
      return `CdChampionIcon:${r.champion_id}`;
    case "CdChampionSplash":
      return `CdChampionSplash:${r.champion_id}:${r.skin_id}`;
    case "CdChampionTile":
      return `CdChampionTile:${r.champion_id}:${r.skin_id}`;
    case "CdGameAsset":
      return `CdGameAsset:${r.path}`;
  }
}
