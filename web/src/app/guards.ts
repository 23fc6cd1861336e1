// The web view's own reload, find, print, source and developer keys and its
// context menu do nothing in the program's window. The events still reach the
// page's own handlers; only their default action is cancelled.

const PLAIN_KEYS = new Set(["F3", "F5", "F7", "F12"]);
const CTRL_LETTERS = new Set(["r", "f", "g", "p", "u"]);
const CTRL_CODES = new Set(["KeyR", "KeyF", "KeyG", "KeyP", "KeyU"]);

export function isBlockedKey(e: Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "metaKey">): boolean {
  if (PLAIN_KEYS.has(e.key)) return true;
  if (!e.ctrlKey && !e.metaKey) return false;
  return CTRL_LETTERS.has((e.key ?? "").toLowerCase()) || CTRL_CODES.has(e.code);
}

export function installGuards(target: Window = window): void {
  target.addEventListener(
    "keydown",
    (e) => {
      if (isBlockedKey(e)) e.preventDefault();
    },
    { capture: true },
  );
  target.addEventListener("contextmenu", (e) => e.preventDefault(), { capture: true });
}
