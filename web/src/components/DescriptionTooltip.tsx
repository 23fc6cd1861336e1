// The page's tooltip: opens after the pointer has rested 500 ms on its
// trigger and points at it with a small arrow. One shows at a time: a
// tooltip inside another's trigger (a badge inside a tile) hides the outer
// one while the pointer is on it, and pictures inside a trigger leave out
// their native hover text, which would show beside it.
import { Tooltip } from "radix-ui";
import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type Ref, type RefObject } from "react";
import { flushSync } from "react-dom";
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

/** Set inside a tooltip's trigger: `hide` hides that tooltip while an inner one's trigger is under the pointer. */
const Trigger = createContext<{ hide(inner: boolean): void } | null>(null);

/** Whether this is drawn inside the trigger of a page tooltip (which then speaks for it). */
export const useInTooltipTrigger = () => useContext(Trigger) !== null;

type TriggerEvent = React.PointerEvent<HTMLSpanElement> | React.FocusEvent<HTMLSpanElement> | React.MouseEvent<HTMLSpanElement>;
type TriggerHandlers = Partial<Record<"onPointerMove" | "onPointerLeave" | "onPointerDown" | "onFocus" | "onBlur" | "onClick", (e: TriggerEvent) => void>>;
interface TriggerState {
  state: string;
  describedBy: string | undefined;
}

// Radix's trigger, drawn only once its tooltip is armed: it hands its
// handlers, its state and its ref on to the trigger element, which was
// drawn from the start and stays the same element.
function TriggerRelay({
  target,
  onHandlers,
  onState,
  ref,
  ...props
}: TriggerHandlers & {
  target: RefObject<HTMLSpanElement | null>;
  onHandlers(handlers: TriggerHandlers | null): void;
  onState(state: TriggerState): void;
  ref?: Ref<HTMLSpanElement>;
  "data-state"?: string;
  "aria-describedby"?: string;
}) {
  const state = props["data-state"] ?? "closed";
  const describedBy = props["aria-describedby"];
  useLayoutEffect(() => onHandlers(props));
  useLayoutEffect(() => onState({ state, describedBy }), [onState, state, describedBy]);
  useLayoutEffect(() => {
    const el = target.current;
    if (typeof ref === "function") {
      const cleanup = ref(el);
      return () => {
        if (typeof cleanup === "function") cleanup();
        else ref(null);
      };
    }
    if (ref) {
      ref.current = el;
      return () => {
        ref.current = null;
      };
    }
  }, [ref, target]);
  return null;
}

/**
 * A tooltip around `children` holding any content (the item card, for one).
 * A closed tooltip is only its trigger element: Radix's parts are drawn the
 * first time the pointer moves or presses on it or focus comes into it, in
 * that event, which they then handle as if they had been there all along.
 * A screen holds hundreds of tooltips and opens a few.
 */
export function TooltipFrame({ content, children, className = "" }: { content: ReactNode; children: ReactNode; className?: string }) {
  const outer = useContext(Trigger);
  const [armed, setArmed] = useState(false);
  const [open, setOpen] = useState(false);
  const [innerHovered, setInnerHovered] = useState(false);
  const [trigger, setTrigger] = useState<TriggerState>({ state: "closed", describedBy: undefined });
  const inside = useMemo(() => ({ hide: setInnerHovered }), []);
  const element = useRef<HTMLSpanElement>(null);
  const handlers = useRef<TriggerHandlers | null>(null);
  // The event that armed the tooltip, for Radix's parts once they are drawn.
  const arming = useRef<{ name: keyof TriggerHandlers; e: TriggerEvent } | null>(null);
  const onHandlers = useCallback((h: TriggerHandlers | null) => {
    handlers.current = h;
    const first = arming.current;
    arming.current = null;
    if (first && h) h[first.name]?.(first.e);
  }, []);
  const onState = useCallback((next: TriggerState) => setTrigger((t) => (t.state === next.state && t.describedBy === next.describedBy ? t : next)), []);
  // An event that arms the tooltip draws Radix's parts at once, and they
  // handle it as they are drawn. (Within a commit, a focus from an effect,
  // they are drawn right after it; leaving before then cancels.)
  const relay = (name: keyof TriggerHandlers, e: TriggerEvent, arms: boolean) => {
    if (handlers.current) return void handlers.current[name]?.(e);
    arming.current = arms ? { name, e } : null;
    if (arms) flushSync(() => setArmed(true));
  };
  return (
    <>
      <span
        ref={element}
        className="inline-flex"
        data-state={trigger.state}
        aria-describedby={trigger.describedBy}
        onPointerEnter={() => outer?.hide(true)}
        onPointerLeave={(e) => {
          outer?.hide(false);
          relay("onPointerLeave", e, false);
        }}
        onPointerMove={(e) => {
          // The outer trigger does not see the pointer move here, so it
          // does not open over this one.
          if (outer) e.stopPropagation();
          relay("onPointerMove", e, true);
        }}
        onPointerDown={(e) => relay("onPointerDown", e, true)}
        onFocus={(e) => relay("onFocus", e, true)}
        onBlur={(e) => relay("onBlur", e, false)}
        onClick={(e) => relay("onClick", e, false)}
      >
        <Trigger.Provider value={inside}>{children}</Trigger.Provider>
      </span>
      {armed && (
        // A provider of its own keeps the delay where the view is drawn,
        // also outside the page root.
        <Tooltip.Provider delayDuration={TOOLTIP_DELAY_MS}>
          <Tooltip.Root open={open && !innerHovered} onOpenChange={setOpen}>
            <Tooltip.Trigger asChild>
              <TriggerRelay target={element} onHandlers={onHandlers} onState={onState} />
            </Tooltip.Trigger>
            <Tooltip.Portal>
              <Tooltip.Content sideOffset={6} className={`${CONTENT} ${className}`}>
                {content}
                <Tooltip.Arrow className="fill-[var(--tooltip-bg)]" width={10} height={5} />
              </Tooltip.Content>
            </Tooltip.Portal>
          </Tooltip.Root>
        </Tooltip.Provider>
      )}
    </>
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
