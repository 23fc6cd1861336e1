// The page's tooltip: opens after the pointer has rested 500 ms on its
// trigger and points at it with a small arrow.
import { Tooltip } from "radix-ui";
import type { ReactNode } from "react";
import { sanitizeDescription } from "../lib/gamedata/sanitize";
import { DescriptionSurface } from "./DescriptionSurface";

export const TOOLTIP_DELAY_MS = 500;

const CONTENT =
  "z-50 rounded-[calc(var(--radius)*1.4)] border border-[var(--glass-border)] bg-[var(--glass-bg-heavy,oklch(100%_0_0/0.1))] " +
  "px-3 py-2 text-xs text-[var(--foreground)] shadow-[0_4px_16px_0_rgb(0_0_0/0.3)] backdrop-blur-[32px] backdrop-saturate-150 " +
  "animate-in fade-in-0 zoom-in-95 data-[side=top]:slide-in-from-bottom-2 data-[side=bottom]:slide-in-from-top-2 " +
  "data-[side=left]:slide-in-from-right-2 data-[side=right]:slide-in-from-left-2";

/** A tooltip around `children` holding any content (the item card, for one). */
export function TooltipFrame({ content, children, className = "" }: { content: ReactNode; children: ReactNode; className?: string }) {
  // A provider of its own keeps the delay where the view is drawn, also
  // outside the page root.
  return (
    <Tooltip.Provider delayDuration={TOOLTIP_DELAY_MS}>
      <Tooltip.Root>
        <Tooltip.Trigger asChild>
          <span className="inline-flex">{children}</span>
        </Tooltip.Trigger>
        <Tooltip.Portal>
          <Tooltip.Content sideOffset={6} className={`${CONTENT} ${className}`}>
            {content}
            <Tooltip.Arrow className="fill-[oklch(22%_0.02_270)]" width={10} height={5} />
          </Tooltip.Content>
        </Tooltip.Portal>
      </Tooltip.Root>
    </Tooltip.Provider>
  );
}

/** The title in semibold and, when given, the sanitised description under it. */
export function DescriptionTooltip({
  title,
  description,
  children,
}: {
  title: string;
  description?: string | null;
  children: ReactNode;
}) {
  return (
    <TooltipFrame
      className="max-w-[20rem]"
      content={
        <div data-testid="description-tooltip">
          <div className="font-semibold">{title}</div>
          {description ? <DescriptionSurface className="mt-1 leading-snug" html={sanitizeDescription(description)} /> : null}
        </div>
      }
    >
      {children}
    </TooltipFrame>
  );
}
