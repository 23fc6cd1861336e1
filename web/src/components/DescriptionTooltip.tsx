// The page's tooltip: opens after the pointer has rested 500 ms on its
// trigger and points at it with a small arrow. One shows at a time: a
// tooltip inside another's trigger (a badge inside a tile) hides the outer
// one while the pointer is on it, and pictures inside a trigger leave out
// their native hover text, which would show beside it.
import { Tooltip } from "radix-ui";
import { createContext, useContext, useMemo, useState, type ReactNode } from "react";
import { sanitizeDescription } from "../gamedata/sanitize";
import { DescriptionSurface } from "./DescriptionSurface";

export const TOOLTIP_DELAY_MS = 500;

// Opaque, in the colour the heavy glass shows over the page's ground (the
// arrow's): a see-through card over a heading reads as two texts at once.
const CONTENT =
  "z-50 rounded-[calc(var(--radius)*1.4)] border border-[var(--glass-border)] bg-[var(--tooltip-bg)] " +
  "px-3 py-2 text-xs text-[var(--foreground)] shadow-[0_4px_16px_0_rgb(0_0_0/0.3)] backdrop-blur-[32px] backdrop-saturate-150 " +
  "animate-in fade-in-0 zoom-in-95 data-[side=top]:slide-in-from-bottom-2 data-[side=bottom]:slide-in-from-top-2 " +
  "data-[side=left]:slide-in-from-right-2 data-[side=right]:slide-in-from-left-2";

/** A tooltip around `children` holding any content (the item card, for one). */
/** Set inside a tooltip's trigger: `hide` hides that tooltip while an inner one's trigger is under the pointer. */
const Trigger = createContext<{ hide(inner: boolean): void } | null>(null);

/** Whether this is drawn inside the trigger of a page tooltip (which then speaks for it). */
export const useInTooltipTrigger = () => useContext(Trigger) !== null;

export function TooltipFrame({ content, children, className = "" }: { content: ReactNode; children: ReactNode; className?: string }) {
  const outer = useContext(Trigger);
  const [open, setOpen] = useState(false);
  const [innerHovered, setInnerHovered] = useState(false);
  const inside = useMemo(() => ({ hide: setInnerHovered }), []);
  // A provider of its own keeps the delay where the view is drawn, also
  // outside the page root.
  return (
    <Tooltip.Provider delayDuration={TOOLTIP_DELAY_MS}>
      <Tooltip.Root open={open && !innerHovered} onOpenChange={setOpen}>
        <Tooltip.Trigger asChild>
          <span
            className="inline-flex"
            onPointerEnter={() => outer?.hide(true)}
            onPointerLeave={() => outer?.hide(false)}
            // The outer trigger does not see the pointer move here, so it
            // does not open over this one.
            onPointerMove={outer ? (e) => e.stopPropagation() : undefined}
          >
            <Trigger.Provider value={inside}>{children}</Trigger.Provider>
          </span>
        </Tooltip.Trigger>
        <Tooltip.Portal>
          <Tooltip.Content sideOffset={6} className={`${CONTENT} ${className}`}>
            {content}
            <Tooltip.Arrow className="fill-[var(--tooltip-bg)]" width={10} height={5} />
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
