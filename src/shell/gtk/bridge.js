// The shell's script in the program's own pages. It runs at document start in
// a script world of its own, so the page cannot reach the message channel
// directly and no other page ever sees it. The page's bridge module talks to
// it through DOM events whose detail is JSON text (docs/bridge.md).
(() => {
  "use strict";
  if (window.top !== window || location.origin !== "app://localhost") return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmere;
  if (!channel) return;

  // One call to the program; resolves with the answer envelope's JSON text.
  const call = (cmd, args) =>
    channel.postMessage(JSON.stringify({ cmd, args: args === undefined ? {} : args })).then(
      (text) => (typeof text === "string" ? text : JSON.stringify({ ok: false, error: "no answer" })),
      (e) => JSON.stringify({ ok: false, error: String((e && e.message) || e) }),
    );

  document.addEventListener("quillmere:invoke", (e) => {
    let req;
    try {
      req = JSON.parse(e.detail);
    } catch {
      return;
    }
    if (!req || !Number.isSafeInteger(req.id) || typeof req.cmd !== "string") return;
    call(req.cmd, req.args).then((answer) => {
      document.dispatchEvent(new CustomEvent("quillmere:reply", { detail: '{"id":' + req.id + ',"answer":' + answer + "}" }));
    });
  });

  // Called by the program with the event name and the payload as JSON text.
  globalThis.__quillmereDeliver = (event, payload) => {
    document.dispatchEvent(
      new CustomEvent("quillmere:event", { detail: '{"event":' + JSON.stringify(event) + ',"payload":' + payload + "}" }),
    );
  };

  // Drag regions: a primary-button press on an element that itself carries
  // the marker moves the window; a double press toggles maximisation. The
  // press's place lets the shell tell it from a later one.
  document.addEventListener("mousedown", (e) => {
    if (e.button !== 0 || !(e.target instanceof Element) || !e.target.hasAttribute("data-drag-region")) return;
    e.preventDefault();
    if (e.detail === 2) call("plugin:window|internal_toggle_maximize", {});
    else call("plugin:window|start_dragging", { x: e.clientX, y: e.clientY });
  });

  globalThis.__quillmereCall = call;
})();
