// A picture from the static-data cache in a frame of fixed size and shape:
// the placeholder until its address is known (and after it failed to load),
// then the image. "zoom" keeps the frame drawn throughout and enlarges the
// image about its centre inside it, hiding the border a champion icon has.
import type { CSSProperties } from "react";
import type { AssetRequest } from "../../gamedata/assets/assetKey";
import { useAssetImage } from "../../gamedata/assets/AssetProvider";
import { useInTooltipTrigger } from "../DescriptionTooltip";
import { IconPlaceholder } from "../IconPlaceholder";

export interface PictureFrame {
  /** Width and height in pixels; the caller's className may set them instead. */
  size?: number;
  /** Shape and extra classes; replaces the view's default shape. */
  className?: string;
  style?: CSSProperties;
}

export type PictureFit = "cover" | "contain" | "zoom";

/** Data attributes on the picture's outer element, for the screens and tests that find it. */
export type PictureMarker = NonNullable<Parameters<typeof IconPlaceholder>[0]["marker"]>;

export function AssetPicture({
  request,
  size,
  className,
  style,
  fit,
  alt = "",
  title,
  marker,
}: PictureFrame & {
  request: AssetRequest | null;
  fit: PictureFit;
  alt?: string;
  title?: string;
  marker?: PictureMarker;
}) {
  const { url, onError, onLoad } = useAssetImage(request);
  // Inside a page tooltip's trigger that tooltip speaks for the picture.
  const hoverText = useInTooltipTrigger() ? undefined : title || undefined;
  const box = size === undefined ? {} : { width: size, height: size };
  if (fit === "zoom") {
    return (
      <span
        {...marker}
        title={hoverText}
        className={`relative inline-block shrink-0 overflow-hidden bg-[var(--muted)] ${className ?? ""}`}
        style={{ ...box, ...style }}
      >
        {url !== undefined ? (
          <img
            src={url}
            alt={alt}
            draggable={false}
            onError={onError}
            onLoad={onLoad}
            className="absolute inset-0 h-full w-full scale-[1.15] object-cover"
          />
        ) : null}
      </span>
    );
  }
  if (url === undefined) return <IconPlaceholder size={size} className={className} style={style} title={title} marker={marker} />;
  return (
    <img
      {...marker}
      src={url}
      alt={alt}
      title={hoverText}
      draggable={false}
      onError={onError}
      onLoad={onLoad}
      className={`inline-block shrink-0 ${fit === "cover" ? "object-cover" : "object-contain"} ${className ?? ""}`}
      style={{ ...box, ...style }}
    />
  );
}
