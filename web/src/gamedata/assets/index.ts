export { assetKey, type AssetKind, type AssetRequest } from "./assetKey";
export { AssetResolver, type Invoke, type ResolverOptions } from "./resolver";
export { AssetProvider, useAsset, useAssetImage, useAssetResolver } from "./AssetProvider";
