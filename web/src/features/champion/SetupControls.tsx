// The setup's remember toggle and the badge of a custom setup.
import { Bookmark, BookmarkCheck, RotateCcw, SlidersHorizontal } from "lucide-react";
import { TooltipFrame } from "../../components/DescriptionTooltip";

export function SaveSetupToggle({ remembered, onToggle, disabled }: { remembered: boolean; onToggle: () => void; disabled?: boolean }) {
  const Icon = remembered ? BookmarkCheck : Bookmark;
  return (
    <TooltipFrame
      content={remembered ? "Stop saving these runes and spell preferences" : "Save these runes and spell preferences for next time"}
    >
      <button
        type="button"
        aria-pressed={remembered}
        aria-label={remembered ? "Saved" : "Save"}
        disabled={disabled}
        onClick={onToggle}
        data-save-setup
        className={
          "glass-control inline-flex h-7 items-center gap-1.5 rounded-full px-3 text-xs font-medium disabled:opacity-50 " +
          (remembered ? "text-[var(--emerald)]" : "")
        }
      >
        <span key={remembered ? "on" : "off"} className="inline-flex items-center gap-1.5 motion-safe:animate-in motion-safe:fade-in-0 motion-safe:duration-200">
          <Icon size={14} aria-hidden />
          {remembered ? "Saved" : "Save"}
        </span>
      </button>
    </TooltipFrame>
  );
}

export function CustomSetupBadge({ remembered, onReset, disabled }: { remembered: boolean; onReset: () => void; disabled?: boolean }) {
  return (
    <div className="inline-flex items-center gap-2" data-custom-setup>
      <TooltipFrame
        content={
          remembered
            ? "Custom runes and spells saved for this champion and role/build mode."
            : "Custom runes or spells for this view. Save to remember them."
        }
      >
        <span className="inline-flex h-7 items-center gap-1.5 rounded-full bg-[var(--glass-bg)] px-3 text-xs">
          <SlidersHorizontal size={14} aria-hidden />
          Custom setup{remembered ? " · Saved" : " · Unsaved"}
        </span>
      </TooltipFrame>
      <button
        type="button"
        onClick={onReset}
        disabled={disabled}
        className="inline-flex h-7 items-center gap-1 rounded-full px-2 text-xs text-[var(--muted-foreground)] hover:text-[var(--foreground)] disabled:opacity-50"
      >
        <RotateCcw size={13} aria-hidden />
        Reset to default
      </button>
    </div>
  );
}
