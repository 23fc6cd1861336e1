// An ordered list whose items slide to their new places when the order
// changes and fade in when they are new. The first layout shows every item in
// place; only transforms and opacity move.
import { useLayoutEffect, useRef, type ReactNode } from "react";
import { animate } from "./timing";

export type MotionKey = string | number;

/** One item of a `MotionList`, marked with its key. */
export function MotionItem({ motionKey, children, className }: { motionKey: MotionKey; children: ReactNode; className?: string }) {
  return (
    <li data-motion-key={String(motionKey)} className={className}>
      {children}
    </li>
  );
}

export function MotionList({ keys, children, className }: { keys: readonly MotionKey[]; children: ReactNode; className?: string }) {
  const list = useRef<HTMLOListElement>(null);
  const state = useRef<{ positions: Map<string, { x: number; y: number }> | null; running: Animation[] }>({
    positions: null,
    running: [],
  });
  const order = keys.map(String).join("\u0000");

  useLayoutEffect(() => {
    const el = list.current;
    if (!el) return;
    const s = state.current;
    for (const a of s.running) a.cancel();
    s.running = [];
    const items = [...el.querySelectorAll<HTMLElement>(":scope > [data-motion-key]")];
    const place = () => {
      const origin = el.getBoundingClientRect();
      const now = new Map<string, { x: number; y: number }>();
      for (const item of items) {
        const r = item.getBoundingClientRect();
        now.set(item.dataset.motionKey!, { x: r.left - origin.left, y: r.top - origin.top });
      }
      return now;
    };
    const before = s.positions;
    if (!before) {
      // The first places are only kept for the next order: they are read
      // from the size report after the frame's own layout, so the list's
      // first drawing lays nothing out in the commit. An order that
      // changes before then has nothing to move from, as at the start.
      if (typeof ResizeObserver !== "function") return void (s.positions = place());
      const first = new ResizeObserver(() => {
        first.disconnect();
        if (!s.positions) s.positions = place();
      });
      first.observe(el);
      return () => first.disconnect();
    }
    const now = place();
    s.positions = now;
    for (const item of items) {
      const key = item.dataset.motionKey!;
      const at = now.get(key)!;
      const was = before.get(key);
      let a: Animation | null = null;
      if (!was) {
        a = animate(item, [
          { opacity: 0, transform: "translateY(4px)" },
          { opacity: 1, transform: "none" },
        ]);
      } else if (Math.abs(was.x - at.x) >= 0.5 || Math.abs(was.y - at.y) >= 0.5) {
        a = animate(item, [{ transform: `translate(${was.x - at.x}px, ${was.y - at.y}px)` }, { transform: "none" }]);
      }
      if (a) s.running.push(a);
    }
  }, [order]);

  useLayoutEffect(() => () => state.current.running.forEach((a) => a.cancel()), []);

  return (
    <ol ref={list} className={className}>
      {children}
    </ol>
  );
}
