// The values that live as long as the page: each made on first use and kept,
// each registered here with how to forget itself, so that a test can start a
// page afresh with one call instead of one reset for every module.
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
