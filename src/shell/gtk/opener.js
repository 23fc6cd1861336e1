// The opener's link rule: a plain primary click on a link that targets a new
// window, or one made with Ctrl or Shift, opens web, mail and phone addresses
// in the system's default handler instead of the window.
(() => {
  "use strict";
  const call = globalThis.__quillmereCall;
  if (typeof call !== "function") return;
  window.addEventListener("click", (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const a = e.composedPath().find((el) => el instanceof Element && el.tagName === "A");
    if (!a || !a.href) return;
    if (!(a.target === "_blank" || e.ctrlKey || e.shiftKey)) return;
    let url;
    try {
      url = new URL(a.href);
    } catch {
      return;
    }
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    e.preventDefault();
    call("plugin:opener|open_url", { url: url.href });
  });
})();
