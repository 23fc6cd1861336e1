export {
  ChampionIconView,
  GameAssetIconView,
  ItemIconView,
  RuneIconView,
  StatShardIconView,
  SummonerSpellIconView,
} from "./IconViews";
export { AssetPicture, type PictureFrame } from "./AssetPicture";
export { ProfileIconView } from "./ProfileIconView";
