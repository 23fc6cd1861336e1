import { describe, expect, it } from "vitest";
import { assetKey, type AssetRequest } from "./assetKey";

describe("assetKey", () => {
  it.each<[AssetRequest, string]>([
    [{ type: "ProfileIcon", icon_id: 4568 }, "ProfileIcon:4568"],
    [{ type: "ChampionIcon", champion_key: "MonkeyKing" }, "ChampionIcon:MonkeyKing"],
    [{ type: "ItemIcon", item_id: 3031 }, "ItemIcon:3031"],
    [{ type: "SummonerSpell", spell_key: "SummonerFlash" }, "SummonerSpell:SummonerFlash"],
    [{ type: "ChampionPassive", filename: "Ahri_SoulEater2.png" }, "ChampionPassive:Ahri_SoulEater2.png"],
    [{ type: "ChampionSpellIcon", filename: "AhriQ.png" }, "ChampionSpellIcon:AhriQ.png"],
    [{ type: "ChampionSplash", champion_key: "Ahri", skin_num: 0 }, "ChampionSplash:Ahri:0"],
    [{ type: "ChampionLoading", champion_key: "Ahri", skin_num: 27 }, "ChampionLoading:Ahri:27"],
    [{ type: "RuneIcon", rune_path: "Domination/Electrocute/Electrocute.png" }, "RuneIcon:Domination/Electrocute/Electrocute.png"],
    [{ type: "CdRankedEmblem", tier: "GOLD" }, "CdRankedEmblem:GOLD"],
    [{ type: "CdRankedMiniCrest", tier: "unranked" }, "CdRankedMiniCrest:unranked"],
    [{ type: "CdChampionIcon", champion_id: 103 }, "CdChampionIcon:103"],
    [{ type: "CdChampionSplash", champion_id: 103, skin_id: 103001 }, "CdChampionSplash:103:103001"],
    [{ type: "CdChampionTile", champion_id: 103, skin_id: 0 }, "CdChampionTile:103:0"],
    [{ type: "CdGameAsset", path: "v1/perk-images/statmods/statmodsarmoricon.png" }, "CdGameAsset:v1/perk-images/statmods/statmodsarmoricon.png"],
    // Texts as they are: no case folding, no encoding.
    [{ type: "CdRankedEmblem", tier: "gold" }, "CdRankedEmblem:gold"],
    [{ type: "CdGameAsset", path: "a b/%41:é.png" }, "CdGameAsset:a b/%41:é.png"],
  ])("%j", (request, key) => {
    expect(assetKey(request)).toBe(key);
  });

  it("ignores members outside the kind's fields and their order", () => {
    const a = { type: "ItemIcon", item_id: 1056, extra: "x" } as unknown as AssetRequest;
    const b = { item_id: 1056, type: "ItemIcon" } as AssetRequest;
    expect(assetKey(a)).toBe(assetKey(b));
  });
});
