// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { installGuards, isBlockedKey } from "./guards";

const key = (key: string, more: Partial<KeyboardEventInit> = {}) => ({ key, code: "", ctrlKey: false, metaKey: false, ...more });

describe("blocked keys", () => {
  it.each([
    ["F5", key("F5"), true],
    ["Shift+F5", key("F5", { shiftKey: true }), true],
    ["F3", key("F3"), true],
    ["F7", key("F7"), true],
    ["F12", key("F12"), true],
    ["F11", key("F11"), false],
    ["Ctrl+R", key("r", { ctrlKey: true }), true],
    ["Ctrl+Shift+R", key("R", { ctrlKey: true, shiftKey: true }), true],
    ["Meta+P", key("p", { metaKey: true }), true],
    // A layout where the physical R key gives another letter.
    ["Ctrl+KeyR on another layout", key("к", { ctrlKey: true, code: "KeyR" }), true],
    ["Ctrl+F", key("f", { ctrlKey: true }), true],
    ["Ctrl+G", key("g", { ctrlKey: true }), true],
    ["Ctrl+U", key("u", { ctrlKey: true }), true],
    ["Ctrl+A", key("a", { ctrlKey: true }), false],
    ["r alone", key("r", { code: "KeyR" }), false],
    ["Shift+F", key("F", { shiftKey: true, code: "KeyF" }), false],
  ])("%s blocked: %s", (_, e, blocked) => {
    expect(isBlockedKey(e)).toBe(blocked);
  });

  it("cancels only the default action; the page's own handlers still see the key and the menu", () => {
    const target = new EventTarget() as Window;
    installGuards(target);
    const seen: string[] = [];
    target.addEventListener("keydown", (e) => seen.push((e as KeyboardEvent).key));
    const f5 = new KeyboardEvent("keydown", { key: "F5", cancelable: true });
    const r = new KeyboardEvent("keydown", { key: "r", cancelable: true });
    const menu = new MouseEvent("contextmenu", { cancelable: true });
    target.dispatchEvent(f5);
    target.dispatchEvent(r);
    target.dispatchEvent(menu);
    expect([f5.defaultPrevented, r.defaultPrevented, menu.defaultPrevented]).toEqual([true, false, true]);
    expect(seen).toEqual(["F5", "r"]);
  });
});
