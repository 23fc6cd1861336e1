// A picture from the static-data cache in a frame of fixed size and shape:
// the placeholder until its address is known (and after it failed to load),
// then the image.
import type { CSSProperties } from "react";
import type { AssetRequest } from "../../lib/assets/assetKey";
import { useAssetImage } from "../../lib/assets/AssetProvider";
import { IconPlaceholder } from "../IconPlaceholder";

export interface PictureFrame {
  /** Width and height in pixels; the caller's className may set them instead. */
  size?: number;
  /** Shape and extra classes; replaces the view's default shape. */
  className?: string;
  style?: CSSProperties;
}

export function AssetPicture({
  request,
  size,
  className,
  style,
  fit,
  alt = "",
  title,
}: PictureFrame & {
  request: AssetRequest | null;
  fit: "cover" | "contain";
  alt?: string;
  title?: string;
}) {
  const { url, onError, onLoad } = useAssetImage(request);
  const box = size === undefined ? {} : { width: size, height: size };
  if (url === undefined) return <IconPlaceholder size={size} className={className} style={style} title={title} />;
  return (
    <img
      src={url}
      alt={alt}
      title={title || undefined}
      draggable={false}
      onError={onError}
      onLoad={onLoad}
      className={`inline-block shrink-0 ${fit === "cover" ? "object-cover" : "object-contain"} ${className ?? ""}`}
      style={{ ...box, ...style }}
    />
  );
}
