// The one piece every icon view is made of: a cached picture with its label
// either as the plain hover text or, with the tooltip flag, as the title of a
// tooltip that replaces it.
import type { ReactNode } from "react";
import type { AssetRequest } from "../../gamedata/assets/assetKey";
import { DescriptionTooltip, TooltipFrame } from "../DescriptionTooltip";
import { AssetPicture, type PictureFit, type PictureFrame, type PictureMarker } from "./AssetPicture";

export interface PictureWithTooltipProps extends PictureFrame {
  /** Null while the view's input cannot make a request yet: the placeholder, and nothing is asked. */
  request: AssetRequest | null;
  fit: PictureFit;
  alt: string;
  /** The hover text, or the tooltip's title; nothing to hover without one. */
  label?: string;
  tooltip?: boolean;
  /** Under the tooltip's title (game markup, sanitised when shown). */
  description?: string | null;
  /** A whole tooltip of its own instead of title and description. */
  card?: ReactNode;
  marker?: PictureMarker;
}

export function PictureWithTooltip({ label, tooltip = false, description, card, ...picture }: PictureWithTooltipProps) {
  if (!tooltip || !label) return <AssetPicture {...picture} title={tooltip ? undefined : label} />;
  const trigger = <AssetPicture {...picture} />;
  if (card) return <TooltipFrame content={card}>{trigger}</TooltipFrame>;
  return (
    <DescriptionTooltip title={label} description={description}>
      {trigger}
    </DescriptionTooltip>
  );
}
