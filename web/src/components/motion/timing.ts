// The one timing the page's own motions share, and the system's wish for
// stillness, read when a motion would start (the user may change it while
// the program runs).

export const motionTiming = { duration: 220, easing: "cubic-bezier(0.2, 0.8, 0.2, 1)" } as const;

export function prefersReducedMotion(): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? window.matchMedia("(prefers-reduced-motion: reduce)").matches
    : false;
}

/** Runs `keyframes` on `el` unless the system asks for stillness or the element cannot animate. */
export function animate(el: Element, keyframes: Keyframe[]): Animation | null {
  if (prefersReducedMotion() || typeof el.animate !== "function") return null;
  return el.animate(keyframes, motionTiming);
}
