// Minimise, maximise or restore, and close: the page's own window ("main").
// Nothing is awaited or read, and a failure is not the user's to see.
import { Minus, Square, X } from "lucide-react";
import type { ReactNode } from "react";
import { windowControls } from "../../bridge/plugins";

const BUTTON =
  "flex h-full w-10 items-center justify-center text-muted-foreground outline-none transition-colors " +
  "hover:bg-white/10 hover:text-foreground focus-visible:ring-[3px] focus-visible:ring-ring/30 focus-visible:ring-inset";

function WindowButton({ label, operation, className = "", children }: {
  label: string;
  operation: () => Promise<unknown>;
  className?: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      className={`${BUTTON} ${className}`}
      // A press leaves the focus where it was (the search field, say).
      onMouseDown={(e) => e.preventDefault()}
      onClick={() => void operation().catch(() => {})}
    >
      {children}
    </button>
  );
}

export function WindowControls() {
  return (
    <div data-window-controls className="flex h-full shrink-0">
      <WindowButton label="Minimize" operation={windowControls.minimize}>
        <Minus size={16} aria-hidden />
      </WindowButton>
      {/* No maximised state is kept: the one button always asks to toggle. */}
      <WindowButton label="Maximize" operation={windowControls.toggleMaximize}>
        <Square size={13} aria-hidden />
      </WindowButton>
      <WindowButton label="Close" operation={windowControls.close} className="hover:!bg-destructive hover:!text-white">
        <X size={16} aria-hidden />
      </WindowButton>
    </div>
  );
}
