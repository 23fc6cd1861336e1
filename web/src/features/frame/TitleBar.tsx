// The window's own title bar (the native decorations are off): a drag region
// with the brand and the window buttons. The search, history and status
// pieces join it with the frame's own work.
import { Minus, Square, X } from "lucide-react";
import { windowControls } from "../../bridge/plugins";
import { BrandCrest, BrandWordmark } from "./brand";

const button =
  "flex h-full w-10 items-center justify-center text-[var(--muted-foreground)] transition-colors duration-150 hover:bg-white/10 hover:text-[var(--foreground)]";

export function TitleBar() {
  return (
    <header
      data-drag-region
      className="relative z-50 flex h-[34px] shrink-0 items-center border-b border-[var(--glass-border)] bg-[var(--glass-bg)] backdrop-blur-[32px] select-none"
    >
      <div data-drag-region className="flex h-full items-center gap-[10px] pl-3">
        <BrandCrest size={18} />
        <BrandWordmark size="sm" />
      </div>
      <div data-drag-region className="h-full flex-1" />
      <div className="flex h-full">
        <button type="button" aria-label="Minimize" className={button} onClick={() => void windowControls.minimize()}>
          <Minus size={16} />
        </button>
        <button
          type="button"
          aria-label="Maximize"
          className={button}
          onClick={() => void windowControls.toggleMaximize()}
        >
          <Square size={13} />
        </button>
        <button
          type="button"
          aria-label="Close"
          className={`${button} hover:!bg-[var(--destructive)] hover:!text-white`}
          onClick={() => void windowControls.close()}
        >
          <X size={16} />
        </button>
      </div>
    </header>
  );
}
