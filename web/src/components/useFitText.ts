// Shrinks a one-line text until it fits its parent's width: long Riot IDs and
// champion names keep to one line instead of wrapping the header under them.
import { useLayoutEffect, useRef, type RefObject } from "react";

/** The font size that makes `textWidth` (measured at `max`) fit `parentWidth`, or null to leave it alone. */
export function fittedFontSize(parentWidth: number, textWidth: number, max: number, min: number): number | null {
  if (!(parentWidth > 0)) return null;
  if (!(textWidth > parentWidth)) return max;
  return Math.max(min, (parentWidth / textWidth) * max);
}

/**
 * A ref for the text element. It is fitted after layout, whenever its parent
 * changes size and whenever one of `watch` changes. Below `min` the text
 * overflows rather than wraps.
 */
export function useFitText<T extends HTMLElement = HTMLElement>(
  watch: readonly unknown[],
  max = 18,
  min = 12,
): RefObject<T | null> {
  const ref = useRef<T | null>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    const parent = el?.parentElement;
    if (!el || !parent) return;
    const fit = () => {
      const width = parent.clientWidth;
      if (!(width > 0)) return;
      el.style.whiteSpace = "nowrap";
      el.style.fontSize = `${max}px`;
      const size = fittedFontSize(width, el.scrollWidth, max, min);
      if (size !== null) el.style.fontSize = `${size}px`;
    };
    fit();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(fit);
    observer.observe(parent);
    return () => observer.disconnect();
    // The watched values are the caller's; their identity is what re-fits.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [max, min, ...watch]);
  return ref;
}
