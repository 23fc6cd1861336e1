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
  const areaStyle = getComputedStyle(area);
  const elStyle = getComputedStyle(element);
  const start = area.scrollTop;
  const raw =
    start +
    (element.getBoundingClientRect().top - area.getBoundingClientRect().top) -
    px(areaStyle.borderTopWidth) -
    px(elStyle.scrollMarginTop) -
    px(areaStyle.scrollPaddingTop);
  const target = Math.max(0, Math.min(raw, area.scrollHeight - area.clientHeight));
  const distance = target - start;
  const set = (top: number) => area.scrollTo({ top, behavior: "instant" });
  if (instant || Math.abs(distance) < 1) {
    set(target);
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
    set(start + distance * ease(p));
    if (p >= 1) stop();
    else frame = requestAnimationFrame(tick);
  };
  frame = requestAnimationFrame(tick);
  return stop;
}
