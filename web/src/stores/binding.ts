// One stored key of a store file tied to an in-memory value. A change is
// visible at once (subscribers hear of it before the write starts); the
// plug-in writes the file 100 ms after the last change.
import type { StoreHandle } from "../bridge/plugins";

export type Listener = () => void;
export type ChangeListener<T> = (value: T) => void;

export interface StoreBinding<T> {
  get(): T;
  /** Waits for loading; the very same object as the current one changes nothing. */
  set(value: T): Promise<void>;
  update(f: (current: T) => T): Promise<void>;
  /** Loading of the stored value; it always completes, never fails. */
  readonly hydration: Promise<void>;
  subscribe(listener: Listener): () => void;
  onChange(listener: ChangeListener<T>): () => void;
}

export interface BindingOptions<T> {
  store: Promise<StoreHandle>;
  key: string;
  initial: T;
  /** Combines a stored value with the initial one; the stored value whole without it. */
  merge?: (stored: unknown, initial: T) => T;
  /**
   * Checks a stored value used without a merge; undefined keeps the initial
   * value. Values from the file are input like any other: a screen must not
   * meet a shape it cannot draw.
   */
  accept?: (stored: unknown) => T | undefined;
}

export function createStoreBinding<T>(opts: BindingOptions<T>): StoreBinding<T> {
  let value = opts.initial;
  const subscribers = new Set<Listener>();
  const changeListeners = new Set<ChangeListener<T>>();

  const replace = (next: T) => {
    value = next;
    for (const s of [...subscribers]) callSafely(() => s());
    for (const l of [...changeListeners]) callSafely(() => l(next));
  };

  const hydration = (async () => {
    try {
      const handle = await opts.store;
      const stored = await handle.get<unknown>(opts.key);
      if (stored === undefined || stored === null) return;
      let next: T | undefined;
      if (opts.merge) next = opts.merge(stored, opts.initial);
      else if (opts.accept) next = opts.accept(stored);
      else next = stored as T;
      if (next !== undefined) replace(next);
    } catch {
      // The initial value stays, silently.
    }
  })();

  // Applied synchronously after loading, so changes made at once each apply
  // to the value left by the one before.
  const commit = (next: T): Promise<void> => {
    if (Object.is(next, value)) return Promise.resolve();
    replace(next);
    return opts.store.then((handle) => handle.set(opts.key, next));
  };

  return {
    get: () => value,
    async set(next) {
      await hydration;
      await commit(next);
    },
    async update(f) {
      await hydration;
      await commit(f(value));
    },
    hydration,
    subscribe(listener) {
      subscribers.add(listener);
      return () => subscribers.delete(listener);
    },
    onChange(listener) {
      changeListeners.add(listener);
      return () => changeListeners.delete(listener);
    },
  };
}

// One listener's fault must not keep the others uninformed; it still reaches
// the page's global error handler.
function callSafely(f: () => void): void {
  try {
    f();
  } catch (err) {
    queueMicrotask(() => {
      throw err;
    });
  }
}
