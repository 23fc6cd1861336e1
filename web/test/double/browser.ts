// The double in a browser page: it plays the shell's injected script, so the
// page's own transport, unchanged, talks to it through the document. Loaded
// by the browser tests before the page's scripts; its options come from
// `window.__QM_DOUBLE_OPTIONS__`, and the tests steer it through
// `window.__double`.
import { createBridgeDouble, type DoubleOptions } from "./double";

declare global {
  interface Window {
    __QM_DOUBLE_OPTIONS__?: DoubleOptions;
    __double?: ReturnType<typeof createBridgeDouble>;
  }
}

if (window.top === window && !window.__double) {
  const double = createBridgeDouble(window.__QM_DOUBLE_OPTIONS__ ?? {});
  window.__double = double;

  const send = (type: string, detail: string) => document.dispatchEvent(new CustomEvent(type, { detail }));
  document.addEventListener("quillmere:invoke", (e) => {
    let req: { id?: unknown; cmd?: unknown; args?: unknown };
    try {
      req = JSON.parse((e as CustomEvent).detail);
    } catch {
      return;
    }
    if (typeof req.id !== "number" || typeof req.cmd !== "string") return;
    const id = req.id;
    double.transport.invoke(req.cmd, (req.args ?? {}) as Record<string, unknown>).then(
      (value) => send("quillmere:reply", JSON.stringify({ id, answer: { ok: true, value } })),
      (error) => send("quillmere:reply", JSON.stringify({ id, answer: { ok: false, error: String(error) } })),
    );
  });
  double.addSink((event, payload) => send("quillmere:event", JSON.stringify({ event, payload })));
}
