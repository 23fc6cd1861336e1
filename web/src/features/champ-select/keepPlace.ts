// Keeps the reader's place in the build section while what lies above it
// changes height (the item panel that comes in once the first enemy shows
// after lock-in): while the section's top is in the upper half of the
// scroll area or above it, the reader is in the build, and the area moves
// with it. The web view has no scroll anchoring of its own, so the page does
// it; the screen opts out of the engine's where there is one, so that the
// two never add up.
import { useEffect, type RefObject } from "react";

export function useKeepPlace(screen: RefObject<HTMLElement | null>, section: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const root = screen.current;
    const area = root?.closest<HTMLElement>("[data-scroll-root]");
    if (!root || !area) return;
    // The section's top in the area's content, as the last layout placed it.
    const measure = () => {
      const s = section.current;
      return s ? s.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop : null;
    };
    let top = measure();
    // Where that top stands below the area's top while the reader is in the
    // build; null otherwise. A scroll reads it from the last layout's top: a
    // change still to be laid out is the next size report's to follow.
    let place: number | null = null;
    const note = () => {
      const at = top === null ? null : top - area.scrollTop;
      place = at !== null && at <= area.clientHeight / 2 ? at : null;
    };
    const follow = () => {
      const now = measure();
      if (place !== null && top !== null && now !== null && Math.abs(now - top) >= 1) area.scrollTop = now - place;
      top = now;
      note();
    };
    const sizes = new ResizeObserver(follow);
    sizes.observe(root);
    area.addEventListener("scroll", note, { passive: true });
    note();
    return () => {
      sizes.disconnect();
      area.removeEventListener("scroll", note);
    };
  }, [screen, section]);
}
