// A page-wide integer raised by the refresh button; the application root
// creates the route area anew whenever it changes.
import { useSyncExternalStore } from "react";

let counter = 0;
const listeners = new Set<() => void>();

export const refreshCounter = {
  get: () => counter,
  raise(): void {
    counter += 1;
    for (const l of [...listeners]) l();
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export function useRefreshCounter(): number {
  return useSyncExternalStore(refreshCounter.subscribe, refreshCounter.get);
}
