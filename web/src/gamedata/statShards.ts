// The nine stat shards. The game data the page receives has no entries for
// them, so their names, effects and icon paths (game-data paths, shown
// through a CdGameAsset request) live here.

export const statShardNames: Readonly<Record<number, string>> = {
  5001: "Health Scaling",
  5002: "Armor",
  5003: "Magic Resist",
  5005: "Attack Speed",
  5007: "Ability Haste",
  5008: "Adaptive Force",
  5010: "Movement Speed",
  5011: "Health",
  5013: "Tenacity and Slow Resist",
};

export const statShardTexts: Readonly<Record<number, string>> = {
  5001: "+10-150 Health (based on level)",
  5002: "+6 Armor",
  5003: "+8 Magic Resist",
  5005: "+10% Attack Speed",
  5007: "+8 Ability Haste",
  5008: "+9 Adaptive Force (5.4 AP or 3.2 AD)",
  5010: "+2% Movement Speed",
  5011: "+65 Health",
  5013: "+10% Tenacity and Slow Resist",
};

export const statShardIcons: Readonly<Record<number, string>> = {
  5001: "v1/perk-images/statmods/statmodshealthscalingicon.png",
  5002: "v1/perk-images/statmods/statmodsarmoricon.png",
  5003: "v1/perk-images/statmods/statmodsmagicresicon.png",
  5005: "v1/perk-images/statmods/statmodsattackspeedicon.png",
  5007: "v1/perk-images/statmods/statmodscdrscalingicon.png",
  5008: "v1/perk-images/statmods/statmodsadaptiveforceicon.png",
  5010: "v1/perk-images/statmods/statmodsmovementspeedicon.png",
  5011: "v1/perk-images/statmods/statmodshealthplusicon.png",
  5013: "v1/perk-images/statmods/statmodstenacityicon.png",
};

/** The shard's icon path, or undefined for an id outside the table. */
export function statShardIcon(id: number | null | undefined): string | undefined {
  return id != null && Object.hasOwn(statShardIcons, id) ? statShardIcons[id] : undefined;
}
