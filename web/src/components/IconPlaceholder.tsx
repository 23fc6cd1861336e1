import type { CSSProperties } from "react";
import { useInTooltipTrigger } from "./DescriptionTooltip";

/** A block of the picture's size and shape in the muted colour, until the picture is known. */
export function IconPlaceholder({
  size,
  className = "",
  style,
  title,
  marker,
}: {
  size?: number;
  className?: string;
  style?: CSSProperties;
  title?: string;
  /** Data attributes by which screens and tests find the picture it stands for. */
  marker?: Record<`data-${string}`, string | number>;
}) {
  const box = size === undefined ? {} : { width: size, height: size };
  // Inside a page tooltip's trigger that tooltip shows the name, not a second hover text.
  const hoverText = useInTooltipTrigger() ? undefined : title || undefined;
  return (
    <span
      {...marker}
      data-placeholder=""
      role={title ? "img" : undefined}
      aria-label={title || undefined}
      title={hoverText}
      className={`inline-block shrink-0 bg-[var(--muted)] ${className}`}
      style={{ ...box, ...style }}
    />
  );
}
