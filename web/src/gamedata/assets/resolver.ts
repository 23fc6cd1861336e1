// The page-wide image resolver: turns an image request into an address the
// page can show, asking the back end (`dd_get_asset`) at most once per image
// while that call succeeds. Lives as long as the page.
import { assetUrl, invoke, type CommandArgs } from "../../bridge";
import { assetKey, type AssetRequest } from "./assetKey";

export type Invoke = (cmd: "dd_get_asset", args: CommandArgs<"dd_get_asset">) => Promise<unknown>;

export interface ResolverOptions {
  /** The command call; the bridge's plain `invoke` by default. */
  invoke?: Invoke;
  /** A cached file's path to a displayable address; the bridge's `assetUrl` by default. */
  toUrl?: (path: string) => string;
}

export class AssetResolver {
  /** Asset key to the address of its image. */
  readonly cache = new Map<string, string>();
  /** Asset key to the one pending back-end call for it. */
  readonly inflight = new Map<string, Promise<string>>();

  private readonly call: Invoke;
  private readonly toUrl: (path: string) => string;
  private readonly listeners = new Map<string, Set<() => void>>();
  // Keys whose address was resolved again after its image failed to load,
  // and that has not loaded since: a second failure is not retried.
  private readonly resolvedAgain = new Set<string>();
  private busts = 0;

  constructor(options: ResolverOptions = {}) {
    this.call = options.invoke ?? ((cmd, args) => invoke(cmd, args));
    this.toUrl = options.toUrl ?? assetUrl;
  }

  /** The address held for a key, if any. */
  peek(key: string): string | undefined {
    return this.cache.get(key);
  }

  /** Calls `listener` whenever the address held for `key` changes. */
  subscribe(key: string, listener: () => void): () => void {
    let set = this.listeners.get(key);
    if (!set) {
      set = new Set();
      this.listeners.set(key, set);
    }
    set.add(listener);
    return () => {
      const s = this.listeners.get(key);
      if (!s) return;
      s.delete(listener);
      if (s.size === 0) this.listeners.delete(key);
    };
  }

  /**
   * The address of the request's image: at once from the cache, else from
   * the call already pending for the same key, else from a new call.
   * A failure is answered to every waiter and nothing is kept, so the next
   * request for the key asks the back end again.
   */
  resolve(request: AssetRequest): Promise<string> {
    const key = assetKey(request);
    const hit = this.cache.get(key);
    if (hit !== undefined) return Promise.resolve(hit);
    return this.fetch(key, request, false);
  }

  /**
   * An image shown from `url` failed to load. The back end empties its
   * versioned cache when the game version changes, so the file may be gone:
   * ask the back end once more (it fetches the file again) and hand out a
   * fresh address that no earlier failed load can answer from a cache. When
   * that address fails too, the key is forgotten, so the view stays on its
   * placeholder and the next view that asks starts over.
   */
  imageFailed(request: AssetRequest, url: string): void {
    const key = assetKey(request);
    if (this.cache.get(key) !== url) return; // an older address: already replaced
    if (this.inflight.has(key)) return; // being resolved again right now
    if (this.resolvedAgain.has(key)) {
      this.resolvedAgain.delete(key);
      this.cache.delete(key);
      this.notify(key);
      return;
    }
    this.resolvedAgain.add(key);
    this.fetch(key, request, true).catch(() => {});
  }

  /** An image shown from `url` has loaded: a later failure may be resolved again. */
  imageLoaded(key: string, url: string): void {
    if (this.cache.get(key) === url) this.resolvedAgain.delete(key);
  }

  private fetch(key: string, request: AssetRequest, bust: boolean): Promise<string> {
    const pending = this.inflight.get(key);
    if (pending) return pending;
    let started: Promise<unknown>;
    try {
      started = this.call("dd_get_asset", { asset: request });
    } catch (err) {
      started = Promise.reject(err);
    }
    const call = started
      .then((path) => {
        if (typeof path !== "string" || path === "") throw "dd_get_asset answered no path";
        let url = this.toUrl(path);
        if (bust) url += (url.includes("?") ? "&" : "?") + "r=" + ++this.busts;
        this.cache.set(key, url);
        this.notify(key);
        return url;
      })
      .catch((err: unknown) => {
        if (bust) {
          // The held address is known to be broken: drop it.
          this.resolvedAgain.delete(key);
          if (this.cache.delete(key)) this.notify(key);
        }
        throw err;
      })
      .finally(() => {
        this.inflight.delete(key);
      });
    this.inflight.set(key, call);
    return call;
  }

  private notify(key: string): void {
    const set = this.listeners.get(key);
    if (!set) return;
    for (const l of [...set]) l();
  }
}
