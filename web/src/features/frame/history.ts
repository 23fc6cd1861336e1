// The title bar's own record of the router's entries, so that the back and
// forward buttons know whether there is anywhere to go.
import { useState } from "react";
import { useLocation, useNavigationType } from "react-router";

export type NavigationKind = "PUSH" | "REPLACE" | "POP";

export interface TrackedHistory {
  keys: readonly string[];
  index: number;
}

/** One navigation: the router's entry list as the title bar mirrors it. */
export function trackNavigation(h: TrackedHistory, kind: NavigationKind, key: string): TrackedHistory {
  switch (kind) {
    case "PUSH": {
      const index = h.index + 1;
      return { keys: [...h.keys.slice(0, index), key], index };
    }
    case "REPLACE":
      return { keys: h.keys.map((k, i) => (i === h.index ? key : k)), index: h.index };
    case "POP": {
      const at = h.keys.indexOf(key);
      return at < 0 ? h : { keys: h.keys, index: at };
    }
    default:
      return h;
  }
}

export const canGoBack = (h: TrackedHistory) => h.index > 0;
export const canGoForward = (h: TrackedHistory) => h.index < h.keys.length - 1;

interface Seen {
  history: TrackedHistory;
  key: string;
  kind: NavigationKind;
  updated: boolean;
}

/** Whether the router can go back and forward; both false until the first update. */
export function useHistoryNav(): { canGoBack: boolean; canGoForward: boolean } {
  const { key } = useLocation();
  const kind = useNavigationType() as NavigationKind;
  const [seen, setSeen] = useState<Seen>(() => ({ history: { keys: [key], index: 0 }, key, kind, updated: false }));
  // Updated while drawing, from the previous drawing's record: an effect
  // would run twice under React's checks and count one navigation twice.
  let current = seen;
  if (!seen.updated || seen.key !== key || seen.kind !== kind) {
    current = { history: trackNavigation(seen.history, kind, key), key, kind, updated: true };
    setSeen(current);
  }
  return { canGoBack: canGoBack(current.history), canGoForward: canGoForward(current.history) };
}
