// The page's two store files, each opened once for the life of the page.
// Everything that lives as long as the page registers how to forget itself,
// so tests can start a page afresh.
import { openStore, type StoreHandle } from "../bridge/plugins";

const resets: (() => void)[] = [];

/** A value made on first use and kept for the page's life. */
export function pageLifetime<T>(make: () => T): () => T {
  let made: { value: T } | null = null;
  resets.push(() => (made = null));
  return () => (made ??= { value: make() }).value;
}

/** Forgets every page-wide value (tests only). */
export function resetPageLifetimeForTests(): void {
  for (const r of resets) r();
}

// A failed open gives a handle that fails every use, so each reader falls
// back to its defaults; the page still starts.
export const settingsFile: () => Promise<StoreHandle> = pageLifetime(() => openStore("settings.json"));
export const accountsFile: () => Promise<StoreHandle> = pageLifetime(() => openStore("accounts.json"));
