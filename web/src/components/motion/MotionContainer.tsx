// A box whose height follows its content with a short motion, and whose
// content comes in softly when its transition key changes. Only the height
// is a layout animation, and it runs only when the height really changes and
// the width did not (a window resize jumps).
import { useLayoutEffect, useRef, type CSSProperties, type ReactNode } from "react";
import { animate, motionTiming, prefersReducedMotion } from "./timing";

export interface MotionContainerProps {
  children: ReactNode;
  /** A change (the first value included) lets the content come in. */
  transitionKey?: string | number;
  animateHeight?: boolean;
  /** Given: the height is held fixed and moves only when this key changes. */
  heightKey?: string | number;
  /** The box does not get shorter while set; clearing it lets it shrink. */
  keepHeight?: boolean;
  className?: string;
  style?: CSSProperties;
}

interface Box {
  width: number;
  height: number;
}

// The content's border box as the size observer reports it: read from the
// layout the frame has just made, so nothing is laid out again for it.
const reported = (entry: ResizeObserverEntry): Box => {
  const b = entry.borderBoxSize?.[0];
  return b ? { width: b.inlineSize, height: b.blockSize } : { width: entry.contentRect.width, height: entry.contentRect.height };
};

export function MotionContainer({
  children,
  transitionKey,
  animateHeight = true,
  heightKey,
  keepHeight = false,
  className,
  style,
}: MotionContainerProps) {
  const outer = useRef<HTMLDivElement>(null);
  const inner = useRef<HTMLDivElement>(null);
  const motion = useRef<{
    /** The content's box at the last step; null until the first report. */
    last: Box | null;
    height: Animation | null;
    /** The height the box is held at (its min-height) while holding. */
    held: number | null;
    /** The fixed height written while keyed. */
    fixed: number;
    /** A key or keep-height change waits for the next report: the step it asks for, with this keep. */
    due: boolean | null;
    entrance: Animation | null;
    observer: ResizeObserver | null;
  }>({ last: null, height: null, held: null, fixed: 0, due: null, entrance: null, observer: null });
  const keyed = heightKey !== undefined;
  const keepRef = useRef(keepHeight);
  // The observers set up once read the latest props through these refs.
  // eslint-disable-next-line react-hooks/refs -- written on every render on purpose; only the observers read it
  keepRef.current = keepHeight;

  // One transition step of the height, to the content's box just reported.
  // The box's own height now is what was last written to it (fixed, held)
  // or the content's last height; only a motion cut short is read back.
  const step = (keep: boolean, box: Box) => {
    const o = outer.current;
    const m = motion.current;
    if (!o || !m.last) return;
    const running = m.height !== null && m.height.playState === "running";
    const start = running
      ? o.getBoundingClientRect().height
      : keyed
        ? Math.max(m.fixed, m.held ?? 0)
        : m.held !== null
          ? Math.max(m.held, box.height)
          : m.last.height;
    m.height?.cancel();
    m.height = null;
    o.style.overflow = "";
    o.style.minHeight = "";
    m.held = null;

    let target = box.height;
    if (keep && box.height < start) {
      o.style.minHeight = `${start}px`;
      m.held = start;
      target = start;
    }
    if (keyed) {
      o.style.height = `${target}px`;
      m.fixed = target;
    }

    const widthSteady = Math.abs(box.width - m.last.width) < 1;
    if (!prefersReducedMotion() && widthSteady && Math.abs(target - start) > 1 && typeof o.animate === "function") {
      o.style.overflow = "hidden";
      const a = o.animate([{ height: `${start}px` }, { height: `${target}px` }], motionTiming);
      m.height = a;
      const settle = () => {
        if (m.height !== a) return;
        m.height = null;
        o.style.overflow = "";
      };
      a.onfinish = settle;
      a.oncancel = settle;
    }
    m.last = box;
  };
  const stepRef = useRef(step);
  // eslint-disable-next-line react-hooks/refs -- as above: the latest step for the observers
  stepRef.current = step;

  // Following the content's size. Its size is only ever learnt from the
  // observer, after the frame's layout: nothing here makes the engine lay
  // the page out while React commits.
  useLayoutEffect(() => {
    const o = outer.current;
    const i = inner.current;
    if (!animateHeight || !o || !i || typeof ResizeObserver !== "function") return;
    const m = motion.current;
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      if (!entry) return;
      const box = reported(entry);
      const due = m.due;
      m.due = null;
      if (!m.last) {
        // The first layout stands still.
        m.last = box;
        if (keyed) {
          o.style.height = `${box.height}px`;
          m.fixed = box.height;
        }
      } else if (due !== null) {
        stepRef.current(due, box);
      } else if (keyed) {
        // Only the fixed height follows; the key says when to move.
        const fixed = Math.max(box.height, m.held ?? 0);
        o.style.height = `${fixed}px`;
        m.fixed = fixed;
        m.last = box;
      } else {
        stepRef.current(keepRef.current || m.held !== null, box);
      }
    });
    m.observer = observer;
    observer.observe(i);
    return () => {
      observer.disconnect();
      m.observer = null;
      m.height?.cancel();
      m.height = null;
      m.held = null;
      m.last = null;
      m.due = null;
      o.style.height = "";
      o.style.minHeight = "";
      o.style.overflow = "";
    };
  }, [animateHeight, keyed]);

  // A change of keep-height, or of the height key, is a step of its own. It
  // is taken with the next report, which observing the content anew asks
  // for even when its size stays the same.
  const firstStep = useRef(true);
  useLayoutEffect(() => {
    if (firstStep.current) {
      firstStep.current = false;
      return;
    }
    const m = motion.current;
    const i = inner.current;
    if (!animateHeight || !m.observer || !i) return;
    m.due = keepHeight;
    m.observer.unobserve(i);
    m.observer.observe(i);
  }, [keepHeight, heightKey, animateHeight]);

  // The entrance of new content.
  useLayoutEffect(() => {
    const i = inner.current;
    const m = motion.current;
    if (transitionKey === undefined || !i) return;
    m.entrance?.cancel();
    m.entrance = animate(i, [
      { opacity: 0.5, transform: "translateY(3px)" },
      { opacity: 1, transform: "none" },
    ]);
  }, [transitionKey]);
  useLayoutEffect(() => () => motion.current.entrance?.cancel(), []);

  return (
    <div ref={outer} className={className} style={style}>
      {/* flow-root: the content's margins stay inside the measured box. */}
      <div ref={inner} style={{ display: "flow-root" }}>
        {children}
      </div>
    </div>
  );
}
