// Shrinks a one-line text until it fits its parent's width: long Riot IDs and
// champion names keep to one line instead of wrapping the header under them.
import { useLayoutEffect, useRef, type RefObject } from "react";

/** The font size that makes `textWidth` (measured at `max`) fit `parentWidth`, or null to leave it alone. */
export function fittedFontSize(parentWidth: number, textWidth: number, max: number, min: number): number | null {
  if (!(parentWidth > 0)) return null;
  if (!(textWidth > parentWidth)) return max;
  return Math.max(min, (parentWidth / textWidth) * max);
}

interface Fit {
  el: HTMLElement;
  parent: HTMLElement;
  max: number;
  min: number;
}

// The size a text is measured at: its greatest, on one line. Returns the
// size it had, for a parent that turns out to have no width.
function measureAtMax({ el, max }: Fit): string {
  const size = el.style.fontSize;
  el.style.whiteSpace = "nowrap";
  el.style.fontSize = `${max}px`;
  return size;
}

// Fits texts already set at their greatest size: every width read (one
// layout for them all), then every fitted size written.
function fitMeasured(fits: readonly Fit[], before: readonly string[]): void {
  const sizes = fits.map(({ el, parent, max, min }) => fittedFontSize(parent.clientWidth, el.scrollWidth, max, min));
  fits.forEach(({ el }, k) => {
    const size = sizes[k];
    // A parent with no width yet (hidden) leaves the text as it was.
    el.style.fontSize = size === null ? before[k]! : `${size}px`;
  });
}

function fitAll(fits: readonly Fit[]): void {
  fitMeasured(fits, fits.map(measureAtMax));
}

// The texts a commit changed are set at their greatest size in the commit
// (a write, which lays nothing out) and read in the size report that
// observing them starts, after the frame's own layout and before it is
// drawn: no layout is made for them alone. Their fitted sizes are written
// there, and the frame lays them out again before it draws.
const queued = new Map<Fit, string>();
let reports: ResizeObserver | null = null;
function queueFit(fit: Fit): void {
  if (typeof ResizeObserver === "undefined") return fitAll([fit]);
  if (!queued.has(fit)) queued.set(fit, measureAtMax(fit));
  reports ??= new ResizeObserver(() => {
    const fits = [...queued.keys()];
    const before = [...queued.values()];
    queued.clear();
    for (const { el } of fits) reports?.unobserve(el);
    fitMeasured(fits, before);
  });
  reports.observe(fit.el);
}

/**
 * A ref for the text element. It is fitted before the next frame is drawn,
 * whenever its parent changes size and whenever one of `watch` changes.
 * Below `min` the text overflows rather than wraps.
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
    const fit: Fit = { el, parent, max, min };
    queueFit(fit);
    if (typeof ResizeObserver === "undefined") return () => void queued.delete(fit);
    // The parent's first report is the size the queued fit reads: only a
    // later width is a change to fit anew.
    let width: number | null = null;
    const observer = new ResizeObserver((entries) => {
      const now = entries[entries.length - 1]?.contentRect.width ?? null;
      const changed = width !== null && now !== null && Math.abs(now - width) >= 0.5;
      width = now;
      if (changed && !queued.has(fit)) fitAll([fit]);
    });
    observer.observe(parent);
    return () => {
      observer.disconnect();
      // Not read yet: the size it had before, for the next fit to start from.
      const before = queued.get(fit);
      if (before !== undefined) el.style.fontSize = before;
      queued.delete(fit);
      reports?.unobserve(el);
    };
    // The watched values are the caller's; their identity is what re-fits.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [max, min, ...watch]);
  return ref;
}
