// Small pieces the draft panels share: the skeleton block, the spinner and a
// tooltip that tests can read.
import { LoaderCircle } from "lucide-react";
import type { ReactNode } from "react";
import { TooltipFrame } from "../../../components/DescriptionTooltip";

export function Skeleton({ label, className = "h-24" }: { label: string; className?: string }) {
  return <div role="status" aria-label={label} className={`animate-pulse rounded-lg bg-[var(--muted)] ${className}`} />;
}

export function Spinner({ label }: { label: string }) {
  return (
    <span role="status" aria-label={label} className="inline-flex text-[var(--muted-foreground)]">
      <LoaderCircle size={14} aria-hidden className="motion-safe:animate-spin" />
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
