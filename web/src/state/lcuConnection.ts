// The League client connection flag: true while the back end knows the
// client's credentials. Fed by "lcu-status" (about every 3 s, changed or not)
// and one catch-up call after subscribing.
import { useEffect, useSyncExternalStore } from "react";
import { trackEvent, type Properties } from "../analytics/analytics";
import { invoke, listen } from "../bridge/core";
import { pageLifetime } from "./pageLifetime";

export interface ConnectionDeps {
  listen: typeof listen;
  invoke: (cmd: "lcu_is_connected") => Promise<unknown>;
  track: (event: string, properties?: Properties) => void;
}

export function createLcuConnection(deps: ConnectionDeps) {
  let connected = false;
  // When the flag last turned true (0 before that): what came in before it
  // belongs to an earlier connection.
  let since = 0;
  let started = false;
  let eventSeen = false;
  let lastReported: boolean | undefined;
  const subscribers = new Set<() => void>();

  const apply = (payload: unknown) => {
    const value = payload === true;
    if (value !== lastReported) {
      const before = lastReported;
      lastReported = value;
      if (value) deps.track("lcu.connected");
      else if (before === true) deps.track("lcu.disconnected");
    }
    if (value !== connected) {
      connected = value;
      if (value) since = Date.now();
      for (const s of [...subscribers]) s();
    }
  };

  const start = async () => {
    if (started) return;
    started = true;
    try {
      await deps.listen("lcu-status", (payload) => {
        eventSeen = true;
        apply(payload);
      });
    } catch {
      return; // no catch-up: the flag stays false for the page's life
    }
    try {
      const answer = await deps.invoke("lcu_is_connected");
      // An event that came first is newer than this answer.
      if (!eventSeen) apply(answer);
    } catch {
      // the flag stays as events make it
    }
  };

  return {
    get: () => connected,
    since: () => since,
    subscribe(listener: () => void) {
      subscribers.add(listener);
      return () => subscribers.delete(listener);
    },
    start,
    /** Applies one value as an event does (tests). */
    apply,
  };
}

export const lcuConnection = pageLifetime(() => createLcuConnection({ listen, invoke, track: trackEvent }));

/** The connection flag; the first use starts the subscription. */
export function useLcuConnected(): boolean {
  const c = lcuConnection();
  useEffect(() => void c.start(), [c]);
  return useSyncExternalStore(c.subscribe, c.get);
}

/** The time (ms since the epoch) the flag last turned true; 0 before it ever did. */
export function useLcuConnectedSince(): number {
  const c = lcuConnection();
  useEffect(() => void c.start(), [c]);
  return useSyncExternalStore(c.subscribe, c.since);
}
