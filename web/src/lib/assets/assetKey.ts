// An image the back end can fetch into its cache: a typed request tagged by
// "type", its fields in snake case as the back end reads them.

export type AssetRequest =
  | { type: "ProfileIcon"; icon_id: number }
  | { type: "ChampionIcon"; champion_key: string }
  | { type: "ItemIcon"; item_id: number }
  | { type: "SummonerSpell"; spell_key: string }
  | { type: "ChampionPassive"; filename: string }
  | { type: "ChampionSpellIcon"; filename: string }
  | { type: "ChampionSplash"; champion_key: string; skin_num: number }
  | { type: "ChampionLoading"; champion_key: string; skin_num: number }
  | { type: "RuneIcon"; rune_path: string }
  | { type: "CdRankedEmblem"; tier: string }
  | { type: "CdRankedMiniCrest"; tier: string }
  | { type: "CdChampionIcon"; champion_id: number }
  | { type: "CdChampionSplash"; champion_id: number; skin_id: number }
  | { type: "CdChampionTile"; champion_id: number; skin_id: number }
  | { type: "CdGameAsset"; path: string };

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
