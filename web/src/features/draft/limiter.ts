// At most two opponent-build and synergy requests reach the statistics relay
// at once, page-wide; the rest wait in order of arrival. The relay scrapes
// for these, so a full draft must not fire nine of them together.

export const SCRAPER_SLOTS = 2;
export const SCRAPER_CANCELLED = "Scraper request cancelled";

export function cancellationError(): Error {
  const e = new Error(SCRAPER_CANCELLED);
  e.name = "AbortError";
  return e;
}

interface Waiter {
  grant: () => void;
}

export function createScraperLimiter(slots = SCRAPER_SLOTS) {
  let held = 0;
  const queue: Waiter[] = [];

  // A release hands its slot straight to the head waiter (the count stays),
  // so a newcomer arriving in the same tick cannot take it first, and a
  // second call of the same release does nothing.
  const releaser = () => {
    let done = false;
    return () => {
      if (done) return;
      done = true;
      const next = queue.shift();
      if (next) next.grant();
      else held -= 1;
    };
  };

  const acquire = (signal?: AbortSignal): Promise<() => void> => {
    if (signal?.aborted) return Promise.reject(cancellationError());
    if (held < slots) {
      held += 1;
      return Promise.resolve(releaser());
    }
    return new Promise((resolve, reject) => {
      const onAbort = () => {
        const i = queue.indexOf(waiter);
        if (i >= 0) queue.splice(i, 1);
        reject(cancellationError());
      };
      const waiter: Waiter = {
        grant: () => {
          signal?.removeEventListener("abort", onAbort);
          resolve(releaser());
        },
      };
      queue.push(waiter);
      signal?.addEventListener("abort", onAbort, { once: true });
    });
  };

  return { acquire, held: () => held, waiting: () => queue.length };
}

const pageLimiter = createScraperLimiter();

/** Waits for one of the page's two relay slots; the result releases it. */
export const acquireScraperSlot = (signal?: AbortSignal) => pageLimiter.acquire(signal);
/** Slots held and requests waiting, for the page's own measurements. */
export const scraperLoad = () => ({ held: pageLimiter.held(), waiting: pageLimiter.waiting() });
