// Runs a retry for one scope at a time and shows it as pending for at least
// 300 ms, so a retry that settles at once still reads as an attempt.
import { useCallback, useLayoutEffect, useRef, useState } from "react";

export const RETRY_MIN_PENDING_MS = 300;

interface RetryState {
  scope: string;
  runId: number;
  pending: boolean;
  attempted: boolean;
  feedback: string | undefined;
  keepEmpty: boolean;
}

export interface RetryAction {
  /** A run of this scope is pending. */
  pending: boolean;
  /** A run of this scope is pending with keep-empty on: show no stale content meanwhile. */
  holdEmpty: boolean;
  /** A run of this scope has been made. */
  attempted: boolean;
  /** The pending run's text. */
  feedback: string | undefined;
  run: (feedback?: string, keepEmpty?: boolean) => void;
}

export function useRetryAction(scope: string, action: () => Promise<unknown> | unknown): RetryAction {
  const [state, setState] = useState<RetryState | null>(null);
  const inFlight = useRef<{ scope: string; runId: number } | null>(null);
  const counter = useRef(0);
  const latestAction = useRef(action);
  useLayoutEffect(() => {
    latestAction.current = action;
  });

  const run = useCallback(
    (feedback?: string, keepEmpty = false) => {
      if (inFlight.current?.scope === scope) return;
      counter.current += 1;
      const runId = counter.current;
      inFlight.current = { scope, runId };
      setState({ scope, runId, pending: true, attempted: true, feedback, keepEmpty });
      const settled = (async () => {
        try {
          await latestAction.current();
        } catch {
          // The queries it refetches report their own failures.
        }
      })();
      const held = new Promise((resolve) => setTimeout(resolve, RETRY_MIN_PENDING_MS));
      void Promise.all([settled, held]).then(() => {
        if (inFlight.current?.runId === runId) inFlight.current = null;
        setState((s) => (s && s.runId === runId ? { ...s, pending: false } : s));
      });
    },
    [scope],
  );

  const mine = state !== null && state.scope === scope ? state : null;
  const pending = mine?.pending ?? false;
  return {
    pending,
    holdEmpty: pending && (mine?.keepEmpty ?? false),
    attempted: mine?.attempted ?? false,
    feedback: pending ? mine?.feedback : undefined,
    run,
  };
}
