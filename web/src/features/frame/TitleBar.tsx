// The window's own title bar (the native decorations are off). The bar's
// empty background moves the window and a double press on it maximises or
// restores it: the shell's page script acts on a press whose target itself
// carries `data-drag-region`, so the brand, the badge, the search, the
// history buttons and the window buttons never drag.
import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { BrandCrest, BrandWordmark } from "../../components/brand";
import { GameStatusBadge } from "./GameStatusBadge";
import { HistoryNavButtons } from "./HistoryNavButtons";
import { SearchBox } from "./SearchBox";
import { WindowControls } from "./WindowControls";

/** Taken once at load: macOS draws its own window buttons at the left. */
export const IS_MAC = typeof navigator !== "undefined" && (navigator.platform ?? "").toUpperCase().includes("MAC");

/** The room kept between the left group and the history buttons, and between those and the search box. */
export const CENTRE_GAP = 8;

/**
 * How far the centred group must move right so that the history buttons
 * clear the left group by the gap: 0 while there is room, so the search box
 * stays centred.
 */
export function centreShift(leftGroupRight: number, searchLeft: number, historyWidth: number): number {
  const historyLeft = searchLeft - CENTRE_GAP - historyWidth;
  return Math.max(0, Math.ceil(leftGroupRight + CENTRE_GAP - historyLeft));
}

function useCentreShift(bar: RefObject<HTMLElement | null>, left: RefObject<HTMLElement | null>, search: RefObject<HTMLElement | null>, history: RefObject<HTMLElement | null>) {
  const [shift, setShift] = useState(0);
  useLayoutEffect(() => {
    const elements = [bar.current, left.current, search.current, history.current];
    if (elements.some((e) => !e)) return;
    const [b, l, s, h] = elements as HTMLElement[];
    // Offsets are those of the layout, before the shift's own transform.
    const update = () => setShift(centreShift(l.offsetLeft + l.offsetWidth, s.offsetLeft, h.offsetWidth));
    update();
    if (typeof ResizeObserver !== "function") return;
    // The bar follows the window; the left group grows with the badge's text and the brand face's arrival.
    const observer = new ResizeObserver(update);
    for (const e of [b, l, h]) observer.observe(e);
    return () => observer.disconnect();
  }, [bar, left, search, history]);
  return shift;
}

export function TitleBar() {
  const bar = useRef<HTMLElement>(null);
  const left = useRef<HTMLDivElement>(null);
  const search = useRef<HTMLDivElement>(null);
  const history = useRef<HTMLDivElement>(null);
  const shift = useCentreShift(bar, left, search, history);

  return (
    <header
      ref={bar}
      data-drag-region
      data-title-bar
      className="glass-titlebar relative z-50 flex h-[34px] shrink-0 items-center select-none"
    >
      {IS_MAC ? (
        // The system's own buttons sit here.
        <div ref={left} data-left-group className="h-full w-20 shrink-0" />
      ) : (
        <div ref={left} data-left-group className="flex h-full shrink-0 items-center gap-[10px] pl-3">
          <BrandCrest size={18} />
          <BrandWordmark size="sm" />
          <GameStatusBadge />
        </div>
      )}
      {/* Centred over the whole bar; presses pass through it to the bar except over its controls. */}
      <div data-drag-region className="pointer-events-none absolute inset-0 flex items-center justify-center">
        <div
          ref={search}
          data-centre-group
          className="pointer-events-auto relative"
          style={shift ? { transform: `translateX(${shift}px)` } : undefined}
        >
          <div ref={history} className="absolute top-1/2 right-full -translate-y-1/2" style={{ marginRight: CENTRE_GAP }}>
            <HistoryNavButtons />
          </div>
          <SearchBox />
        </div>
      </div>
      <div className="ml-auto flex h-full items-center">
        {IS_MAC ? (
          <div className="pr-3">
            <GameStatusBadge />
          </div>
        ) : (
          <WindowControls />
        )}
      </div>
    </header>
  );
}
