// Scrolls the page's scrolling area so that an element comes to its top,
// with a gentle motion that any input of the user stops where it is.

const px = (v: string | null | undefined) => {
  const n = parseFloat(v ?? "");
  return Number.isFinite(n) ? n : 0;
};

/** The smootherstep curve: no jolt at either end. */
export const ease = (p: number) => p * p * p * (p * (6 * p - 15) + 10);

export const scrollDuration = (distance: number) => Math.min(1100, 700 + 0.35 * Math.abs(distance));

export function smoothScrollIntoView(element: HTMLElement, instant: boolean): () => void {
  const area = element.closest<HTMLElement>("[data-scroll-root]");
  if (!area) return () => {};
  // Where the element's top is now: what sits above it may still be moving
  // (a list collapsing as the build opens), so each frame aims anew and the
  // motion ends with the element in place, not where it was at the start.
  const targetNow = () => {
    const areaStyle = getComputedStyle(area);
    const raw =
      area.scrollTop +
      (element.getBoundingClientRect().top - area.getBoundingClientRect().top) -
      px(areaStyle.borderTopWidth) -
      px(getComputedStyle(element).scrollMarginTop) -
      px(areaStyle.scrollPaddingTop);
    return Math.max(0, Math.min(raw, area.scrollHeight - area.clientHeight));
  };
  const start = area.scrollTop;
  const distance = targetNow() - start;
  const set = (top: number) => area.scrollTo({ top, behavior: "instant" });
  if (instant || Math.abs(distance) < 1) {
    set(start + distance);
    return () => {};
  }
  const duration = scrollDuration(distance);
  let frame = 0;
  let first: number | null = null;
  let stopped = false;
  const events = ["wheel", "touchstart", "pointerdown", "keydown"] as const;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    cancelAnimationFrame(frame);
    for (const e of events) area.removeEventListener(e, stop);
  };
  for (const e of events) area.addEventListener(e, stop, { passive: true });
  const tick = (now: number) => {
    if (stopped) return;
    first ??= now;
    const p = Math.min(1, (now - first) / duration);
    set(start + (targetNow() - start) * ease(p));
    if (p >= 1) stop();
    else frame = requestAnimationFrame(tick);
  };
  frame = requestAnimationFrame(tick);
  return stop;
}
