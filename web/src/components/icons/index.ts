export {
  ChampionIconView,
  GameAssetIconView,
  ItemIconView,
  RuneIconView,
  StatShardIconView,
  SummonerSpellIconView,
} from "./IconViews";
export { AssetPicture, type PictureFit, type PictureFrame } from "./AssetPicture";
export { PictureWithTooltip, type PictureWithTooltipProps } from "./PictureWithTooltip";
export { ProfileIconView } from "./ProfileIconView";
