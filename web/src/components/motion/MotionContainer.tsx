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

const measure = (el: HTMLElement): Box => {
  const r = el.getBoundingClientRect();
  return { width: r.width, height: r.height };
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
  const motion = useRef<{ last: Box | null; height: Animation | null; holding: boolean; entrance: Animation | null }>({
    last: null,
    height: null,
    holding: false,
    entrance: null,
  });
  const keyed = heightKey !== undefined;
  const keepRef = useRef(keepHeight);
  // The observers set up once read the latest props through these refs.
  // eslint-disable-next-line react-hooks/refs -- written on every render on purpose; only the observers read it
  keepRef.current = keepHeight;

  // One transition step of the height.
  const step = (keep: boolean) => {
    const o = outer.current;
    const i = inner.current;
    const m = motion.current;
    if (!o || !i) return;
    const running = m.height !== null && m.height.playState === "running";
    const start = keyed || running || m.holding || !m.last ? o.getBoundingClientRect().height : m.last.height;
    m.height?.cancel();
    m.height = null;
    o.style.overflow = "";
    o.style.minHeight = "";
    m.holding = false;

    const box = measure(i);
    let target = box.height;
    if (keep && box.height < start) {
      o.style.minHeight = `${start}px`;
      m.holding = true;
      target = start;
    }
    if (keyed) o.style.height = `${target}px`;

    const widthSteady = !m.last || Math.abs(box.width - m.last.width) < 1;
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

  // Measuring and following the content's size.
  useLayoutEffect(() => {
    const o = outer.current;
    const i = inner.current;
    if (!animateHeight || !o || !i) return;
    const m = motion.current;
    m.last = measure(i);
    if (keyed) o.style.height = `${m.last.height}px`;
    const observer =
      typeof ResizeObserver === "function"
        ? new ResizeObserver(() => {
            if (keyed) {
              // Only the fixed height follows; the key says when to move.
              const box = measure(i);
              const held = m.holding ? parseFloat(o.style.minHeight) || 0 : 0;
              o.style.height = `${Math.max(box.height, held)}px`;
              m.last = box;
            } else {
              stepRef.current(keepRef.current || m.holding);
            }
          })
        : null;
    observer?.observe(i);
    return () => {
      observer?.disconnect();
      m.height?.cancel();
      m.height = null;
      m.holding = false;
      o.style.height = "";
      o.style.minHeight = "";
      o.style.overflow = "";
    };
  }, [animateHeight, keyed]);

  // A change of keep-height, or of the height key, is a step of its own.
  const firstStep = useRef(true);
  useLayoutEffect(() => {
    if (firstStep.current) {
      firstStep.current = false;
      return;
    }
    if (animateHeight) stepRef.current(keepHeight);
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
