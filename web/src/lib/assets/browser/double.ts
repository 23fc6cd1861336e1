// A small stand-in for the program behind the bridge, for the browser tests
// of the images: it plays the shell's injected script on the document, so the
// page's own transport talks to it unchanged. dd_get_asset answers a cache
// path made from the request, at once or when the test releases it.
import type { AssetRequest } from "../assetKey";
import { assetKey } from "../assetKey";

export interface AssetDouble {
  /** Every dd_get_asset request, in order, by asset key. */
  calls: string[];
  /** Holds dd_get_asset answers until released. */
  hold(on: boolean): void;
  /** Answers the held calls of one key (all of them when no key is given). */
  release(key?: string): void;
  /** Makes the next dd_get_asset call of a key fail with this text. */
  failNext(key: string, text: string): void;
}

export function cachePath(key: string): string {
  return `/home/player/.local/share/com.varnel.quillmere/dragon_cache/${key.replace(/[^A-Za-z0-9._-]/g, "_")}.png`;
}

export function installAssetDouble(values: Record<string, unknown>): AssetDouble {
  const calls: string[] = [];
  let holding = false;
  const held: { key: string; answer: () => void }[] = [];
  const failures = new Map<string, string>();
  const reply = (id: number, answer: unknown) =>
    document.dispatchEvent(new CustomEvent("quillmere:reply", { detail: JSON.stringify({ id, answer }) }));

  document.addEventListener("quillmere:invoke", (e) => {
    const req = JSON.parse((e as CustomEvent<string>).detail) as { id: number; cmd: string; args: Record<string, unknown> };
    if (req.cmd === "dd_get_asset") {
      const key = assetKey(req.args.asset as AssetRequest);
      calls.push(key);
      const failure = failures.get(key);
      failures.delete(key);
      const answer = () =>
        reply(req.id, failure === undefined ? { ok: true, value: cachePath(key) } : { ok: false, error: failure });
      if (holding) held.push({ key, answer });
      else setTimeout(answer, 0);
      return;
    }
    if (Object.hasOwn(values, req.cmd)) setTimeout(() => reply(req.id, { ok: true, value: values[req.cmd] }), 0);
    else setTimeout(() => reply(req.id, { ok: false, error: `Command ${req.cmd} not found` }), 0);
  });

  return {
    calls,
    hold: (on) => {
      holding = on;
    },
    release: (key) => {
      for (let i = 0; i < held.length; ) {
        if (key === undefined || held[i].key === key) held.splice(i, 1)[0].answer();
        else i++;
      }
    },
    failNext: (key, text) => {
      failures.set(key, text);
    },
  };
}
