// Small pieces the draft panels share: the skeleton block, the collapsible
// card section and its lock-in default, and a tooltip that tests can read.
import { ChevronDown, LoaderCircle } from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { TooltipFrame } from "../../../components/DescriptionTooltip";

export function Skeleton({ label, className = "h-24" }: { label: string; className?: string }) {
  return <div role="status" aria-label={label} className={`animate-pulse rounded-lg bg-[var(--muted)] ${className}`} />;
}

export function Spinner({ label }: { label: string }) {
  return (
    <span role="status" aria-label={label} className="inline-flex text-[var(--muted-foreground)]">
      <LoaderCircle size={14} aria-hidden className="animate-spin" />
    </span>
  );
}

/** A tooltip whose text is also kept on the element, for the browser tests. */
export function Tip({ text, children, className = "inline-flex" }: { text: string; children: ReactNode; className?: string }) {
  return (
    <TooltipFrame content={<span className="block max-w-xs whitespace-pre-line">{text}</span>} className="">
      <span className={className} data-tooltip={text}>
        {children}
      </span>
    </TooltipFrame>
  );
}

/**
 * Open while the pick is not locked in, closed once it is; the user may
 * toggle it, and every change of the lock flag brings the default back.
 */
export function useLockInCollapse(locked: boolean): [boolean, (open: boolean) => void] {
  const [choice, setChoice] = useState<{ locked: boolean; open: boolean } | null>(null);
  const open = choice !== null && choice.locked === locked ? choice.open : !locked;
  return [open, (next: boolean) => setChoice({ locked, open: next })];
}

export function CollapsibleSection({
  title,
  label,
  open,
  onOpenChange,
  aside,
  children,
}: {
  title: string;
  label: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  aside?: ReactNode;
  children: ReactNode;
}) {
  const id = useId();
  return (
    <section aria-label={label} className="glass-card rounded-xl p-4" data-collapsible={open ? "open" : "closed"}>
      <div className="flex items-center gap-2">
        <button
          type="button"
          aria-expanded={open}
          aria-controls={id}
          onClick={() => onOpenChange(!open)}
          className="flex flex-1 items-center gap-2 text-left text-sm font-semibold outline-none focus-visible:ring-[3px] focus-visible:ring-ring/30"
        >
          <ChevronDown size={16} aria-hidden className={"transition-transform " + (open ? "" : "-rotate-90")} />
          {title}
        </button>
        {aside}
      </div>
      <div id={id} hidden={!open} className="mt-3">
        {open && children}
      </div>
    </section>
  );
}
