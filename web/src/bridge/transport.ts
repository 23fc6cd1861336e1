// The page's only way to the program. The desktop shell injects a script into
// an isolated script world of our own pages; that script owns the message
// channel to the program. The two sides share nothing but the document, so
// every request, answer and event crosses as JSON text in a DOM event:
//
//   page -> shell   "quillmere:invoke"  {"id": n, "cmd": "...", "args": {...}}
//   shell -> page   "quillmere:reply"   {"id": n, "answer": {"ok": true, "value": ...} | {"ok": false, "error": "..."}}
//   shell -> page   "quillmere:event"   {"event": "...", "payload": ...}
//
// docs/bridge.md describes the whole protocol.

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type EventHandler<T = unknown> = (payload: T) => void;

/** What the rest of the page needs of a transport; tests install a double. */
export interface Transport {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  /** Registers the handler with the program; resolves once it is registered. */
  listen(event: string, handler: EventHandler): Promise<() => void>;
}

const INVOKE = "quillmere:invoke";
const REPLY = "quillmere:reply";
const EVENT = "quillmere:event";

interface Pending {
  resolve: (v: unknown) => void;
  reject: (e: unknown) => void;
}

/** The transport through the desktop shell's injected script. */
export function createShellTransport(target: EventTarget = document): Transport {
  let nextId = 1;
  const pending = new Map<number, Pending>();
  const handlers = new Map<string, Set<EventHandler>>();

  target.addEventListener(REPLY, (e) => {
    const msg = parseDetail(e);
    if (!msg || typeof msg.id !== "number") return;
    const p = pending.get(msg.id);
    if (!p) return;
    pending.delete(msg.id);
    const answer = msg.answer as { ok?: unknown; value?: unknown; error?: unknown } | undefined;
    if (answer && answer.ok === true) p.resolve(answer.value ?? null);
    // A failing command rejects with the program's plain message text.
    else p.reject(answer && typeof answer.error === "string" ? answer.error : "malformed answer from the program");
  });

  target.addEventListener(EVENT, (e) => {
    const msg = parseDetail(e);
    if (!msg || typeof msg.event !== "string") return;
    const set = handlers.get(msg.event);
    if (!set) return;
    // Copy first: a handler may stop listening while we call the others.
    for (const h of [...set]) {
      try {
        h(msg.payload);
      } catch (err) {
        console.error(`[bridge] listener for ${msg.event} failed`, err);
      }
    }
  });

  const invoke = (cmd: string, args: Record<string, unknown>): Promise<unknown> =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      let text: string;
      try {
        // JSON leaves out members whose value is undefined: an argument without
        // a value is absent, not null.
        text = JSON.stringify({ id, cmd, args });
      } catch (err) {
        reject(`invalid arguments for ${cmd}: ${String(err)}`);
        return;
      }
      pending.set(id, { resolve, reject });
      target.dispatchEvent(new CustomEvent(INVOKE, { detail: text }));
    });

  const listen = async (event: string, handler: EventHandler): Promise<() => void> => {
    let set = handlers.get(event);
    const first = !set;
    if (!set) {
      set = new Set();
      handlers.set(event, set);
    }
    set.add(handler);
    if (first) {
      try {
        await invoke("plugin:event|listen", { event });
      } catch (err) {
        set.delete(handler);
        if (set.size === 0) handlers.delete(event);
        throw err;
      }
    }
    let removed = false;
    return () => {
      if (removed) return;
      removed = true;
      const s = handlers.get(event);
      if (!s) return;
      s.delete(handler);
      if (s.size === 0) {
        handlers.delete(event);
        invoke("plugin:event|unlisten", { event }).catch(() => {});
      }
    };
  };

  return { invoke, listen };
}

function parseDetail(e: Event): Record<string, unknown> | null {
  const detail = (e as CustomEvent).detail;
  if (typeof detail !== "string") return null;
  try {
    const v = JSON.parse(detail);
    return v && typeof v === "object" && !Array.isArray(v) ? v : null;
  } catch {
    return null;
  }
}
