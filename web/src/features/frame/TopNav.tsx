// The navigation that sticks to the top of the scroll area: the account
// switcher and "Tier List" on the left, "Settings" on the right. Clear while
// the top of the area shows, frosted once the content is scrolled.
import { Settings } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Link } from "react-router";
import { AccountSwitcher } from "./AccountSwitcher";

/** Whether the scroll marker at the top of the scroll area around `el` has left the visible part. */
function useScrolled(el: React.RefObject<HTMLElement | null>): boolean {
  const [scrolled, setScrolled] = useState(false);
  useEffect(() => {
    const root = el.current?.closest<HTMLElement>("[data-scroll-root]");
    const marker = root?.querySelector(":scope > [data-scroll-marker]");
    if (!root || !marker || typeof IntersectionObserver !== "function") return;
    const observer = new IntersectionObserver(
      (entries) => {
        const last = entries[entries.length - 1];
        if (last) setScrolled(!last.isIntersecting);
      },
      { root },
    );
    observer.observe(marker);
    return () => observer.disconnect();
  }, [el]);
  return scrolled;
}

const LINK =
  "rounded-full px-2 py-1 text-sm text-muted-foreground outline-none transition-colors hover:text-foreground " +
  "focus-visible:ring-[3px] focus-visible:ring-ring/30";

export function TopNav() {
  const nav = useRef<HTMLElement>(null);
  const scrolled = useScrolled(nav);
  return (
    <nav
      ref={nav}
      data-scrolled={scrolled}
      className={
        "sticky top-0 z-40 h-12 border-b transition-[background-color,border-color,backdrop-filter] duration-200 motion-reduce:transition-none " +
        (scrolled ? "glass-nav" : "border-transparent bg-transparent")
      }
    >
      <div className="mx-auto flex h-full max-w-[1024px] items-center justify-between px-4">
        <div className="flex min-w-0 items-center gap-2">
          <AccountSwitcher />
          <Link to="/tierlist" className={LINK}>
            Tier List
          </Link>
        </div>
        <Link
          to="/settings"
          aria-label="Settings"
          className={
            "glass-control inline-flex h-8 items-center gap-1.5 rounded-full px-3 text-sm text-muted-foreground outline-none transition-colors " +
            "hover:bg-glass-heavy hover:text-foreground focus-visible:ring-[3px] focus-visible:ring-ring/30"
          }
        >
          <Settings size={14} aria-hidden />
          Settings
        </Link>
      </div>
    </nav>
  );
}
