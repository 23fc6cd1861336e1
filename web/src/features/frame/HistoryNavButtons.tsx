// Back, forward and refresh, in one pill left of the search box. Refresh is
// the page's only reload: it empties the whole query cache and creates the
// route area anew; the title bar and its history stay.
import { useQueryClient } from "@tanstack/react-query";
import { ArrowLeft, ArrowRight, RotateCw } from "lucide-react";
import type { ReactNode } from "react";
import { useNavigate } from "react-router";
import { refreshCounter } from "../../state/refreshCounter";
import { useHistoryNav } from "./history";

const BUTTON =
  "flex h-full w-7 items-center justify-center rounded-full text-muted-foreground outline-none transition-colors " +
  "hover:bg-glass-heavy hover:text-foreground disabled:pointer-events-none disabled:opacity-40 " +
  "focus-visible:ring-[3px] focus-visible:ring-ring/30";

function NavButton({ label, disabled, onClick, children }: { label: string; disabled?: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" aria-label={label} className={BUTTON} disabled={disabled} onClick={onClick}>
      {children}
    </button>
  );
}

export function HistoryNavButtons() {
  const navigate = useNavigate();
  const client = useQueryClient();
  const { canGoBack, canGoForward } = useHistoryNav();
  const refresh = () => {
    client.clear();
    refreshCounter.raise();
  };
  return (
    <div data-history-nav className="glass-control flex h-7 items-center rounded-full px-0.5">
      <NavButton label="Back" disabled={!canGoBack} onClick={() => void navigate(-1)}>
        <ArrowLeft size={14} aria-hidden />
      </NavButton>
      <NavButton label="Forward" disabled={!canGoForward} onClick={() => void navigate(1)}>
        <ArrowRight size={14} aria-hidden />
      </NavButton>
      <NavButton label="Refresh" onClick={refresh}>
        <RotateCw size={13} aria-hidden />
      </NavButton>
    </div>
  );
}
