// The sticky navigation at the top of the scroll area. The account switcher
// joins it with the frame's own work.
import { Settings } from "lucide-react";
import { Link } from "react-router";

export function TopNav() {
  return (
    <nav className="sticky top-0 z-40 h-12 border-b border-transparent">
      <div className="mx-auto flex h-full max-w-[1024px] items-center justify-between px-4 text-sm">
        <Link to="/tierlist" className="text-[var(--muted-foreground)] transition-colors hover:text-[var(--foreground)]">
          Tier List
        </Link>
        <Link
          to="/settings"
          aria-label="Settings"
          className="inline-flex items-center gap-1.5 rounded-full border border-[var(--glass-border)] bg-[var(--glass-bg)] px-3 py-1 text-[var(--muted-foreground)] transition-colors hover:text-[var(--foreground)]"
        >
          <Settings size={14} />
          Settings
        </Link>
      </div>
    </nav>
  );
}
