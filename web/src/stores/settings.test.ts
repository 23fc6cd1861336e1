// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { freshPage, settle } from "../../test/harness";
import type { StoreHandle } from "../bridge/plugins";
import { createStoreBinding } from "./binding";
import { settingsFile } from "./files";
import { autoImport, createSettingsKey, debug, mergeSettings, settingsShapes, storedTelemetryConsent, telemetry } from "./settings";

afterEach(() => vi.useRealTimers());

describe("mergeSettings", () => {
  const autoDefaults = settingsShapes.autoImport.defaults;
  it.each([
    ["one member stored", { tier: "diamond" }, { ...autoDefaults, tier: "diamond" }],
    ["all stored", { enabled: false, tier: "gold", region: "kr" }, { enabled: false, tier: "gold", region: "kr" }],
    ["a member only the file has stays", { enabled: false, legacy: 3 }, { ...autoDefaults, enabled: false, legacy: 3 }],
    ["a text where a boolean belongs", { enabled: "false" }, autoDefaults],
    ["a number where a rank belongs", { tier: 7 }, autoDefaults],
    ["a rank that is no rank", { tier: "wood", region: "euw" }, { ...autoDefaults, region: "euw" }],
    ["a region that is no region", { region: "mars" }, autoDefaults],
    ["a list instead of an object", [1, 2], autoDefaults],
    ["a text instead of an object", "diamond", autoDefaults],
    ["a prototype member", JSON.parse('{"__proto__": {"enabled": false}}'), autoDefaults],
  ])("autoImport: %s", (_, stored, merged) => {
    const out = mergeSettings(stored, settingsShapes.autoImport);
    expect(out).toEqual(merged);
    expect(Object.getPrototypeOf(out)).toBe(Object.prototype);
  });

  it.each([
    ["channels are booleans", { lcu: true, ws: false }, { lcu: true, ws: false }],
    ["a channel that is no boolean is dropped", { lcu: true, ws: "on" }, { lcu: true }],
    ["a wrong lcu keeps its default", { lcu: 1 }, { lcu: false }],
  ])("debug: %s", (_, stored, merged) => {
    expect(mergeSettings(stored, settingsShapes.debug)).toEqual(merged);
  });

  it("is shallow: a stored member replaces the default one whole, and the defaults are not touched", () => {
    const shape = { defaults: { enabled: true }, members: { enabled: (v: unknown) => typeof v === "boolean" } };
    const out = mergeSettings({ enabled: false }, shape);
    expect(out).toEqual({ enabled: false });
    expect(shape.defaults).toEqual({ enabled: true });
  });
});

// A store handle over a plain map, with the order of its uses.
function memoryHandle(initial: Record<string, unknown> = {}) {
  const data = new Map(Object.entries(initial));
  const log: string[] = [];
  const handle: StoreHandle = {
    async get<T>(key: string) {
      log.push(`get ${key}`);
      return data.get(key) as T | undefined;
    },
    async set(key, value) {
      log.push(`set ${key} ${JSON.stringify(value)}`);
      data.set(key, value);
    },
    async save() {
      log.push("save");
    },
  };
  return { handle, data, log };
}

describe("the tables as the settings read them", () => {
  it.each([
    // A stored rank or region is kept only when its table has it.
    [{ tier: "diamond", region: "kr" }, "diamond", "kr"],
    [{ tier: "1trick", region: "vn" }, "1trick", "vn"],
    [{ tier: "Diamond", region: "KR" }, "emerald_plus", "global"],
    [{ tier: "support", region: "euw1" }, "emerald_plus", "global"],
  ])("autoImport %j reads as tier %s and region %s", (stored, tier, region) => {
    const merged = mergeSettings(stored, settingsShapes.autoImport);
    expect([merged.tier, merged.region]).toEqual([tier, region]);
  });
});

describe("createStoreBinding", () => {
  it("loads the stored value, tells subscribers before change listeners, and never writes on load", async () => {
    const m = memoryHandle({ k: { a: 1 } });
    const b = createStoreBinding({ store: Promise.resolve(m.handle), key: "k", initial: { a: 0 } });
    expect(b.get()).toEqual({ a: 0 });
    const order: string[] = [];
    b.subscribe(() => order.push("subscriber"));
    b.onChange((v) => order.push(`change ${JSON.stringify(v)}`));
    await b.hydration;
    expect(b.get()).toEqual({ a: 1 });
    expect(order).toEqual(["subscriber", 'change {"a":1}']);
    expect(m.log).toEqual(["get k"]);
  });

  it.each([
    ["absent", {}],
    ["null", { k: null }],
  ])("keeps the initial value silently when the stored one is %s", async (_, initial) => {
    const m = memoryHandle(initial);
    const b = createStoreBinding({ store: Promise.resolve(m.handle), key: "k", initial: "x" });
    const heard = vi.fn();
    b.onChange(heard);
    await b.hydration;
    expect(b.get()).toBe("x");
    expect(heard).not.toHaveBeenCalled();
  });

  it("completes its loading when the store cannot be opened", async () => {
    const b = createStoreBinding({ store: Promise.reject("no store"), key: "k", initial: 1 });
    await expect(b.hydration).resolves.toBeUndefined();
    expect(b.get()).toBe(1);
  });

  it("applies changes made before loading to the loaded value, each to the one left before", async () => {
    const m = memoryHandle({ n: 10 });
    const b = createStoreBinding({ store: Promise.resolve(m.handle), key: "n", initial: 0 });
    const a = b.update((n) => n + 1);
    const c = b.update((n) => n * 2);
    await Promise.all([a, c]);
    expect(b.get()).toBe(22);
    expect(m.log).toEqual(["get n", "set n 11", "set n 22"]);
  });

  it("writes nothing when set to the very same object", async () => {
    const m = memoryHandle();
    const b = createStoreBinding({ store: Promise.resolve(m.handle), key: "k", initial: { a: 1 } });
    await b.set(b.get());
    expect(m.log).toEqual(["get k"]);
  });

  it("keeps the changed value in memory when the write fails, and fails the caller", async () => {
    const handle: StoreHandle = { get: async () => undefined, set: () => Promise.reject("disk full"), save: async () => {} };
    const b = createStoreBinding({ store: Promise.resolve(handle), key: "k", initial: 1 });
    await expect(b.set(2)).rejects.toBe("disk full");
    expect(b.get()).toBe(2);
  });
});

describe("settings keys", () => {
  it("read a file's single member merged over the defaults; the file gains the rest only with the next change", async () => {
    const { double } = freshPage({ files: { "settings.json": { autoImport: { tier: "diamond" } } } });
    await autoImport.ready;
    expect(autoImport.read()).toEqual({ enabled: true, tier: "diamond", region: "global" });
    await settle();
    expect(double.writes).toEqual([]);
    vi.useFakeTimers();
    await autoImport.update({ enabled: false });
    await vi.advanceTimersByTimeAsync(100);
    expect(double.file("settings.json")).toEqual({ autoImport: { enabled: false, tier: "diamond", region: "global" } });
  });

  it("toggled twice within 100 ms write the file once, with the final value", async () => {
    const { double } = freshPage();
    await telemetry.ready;
    vi.useFakeTimers();
    await telemetry.update({ enabled: false });
    await vi.advanceTimersByTimeAsync(50);
    await telemetry.update({ enabled: true });
    await vi.advanceTimersByTimeAsync(99);
    expect(double.writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(double.writes.map((w) => w.content)).toEqual([{ telemetry: { enabled: true } }]);
  });

  it("read a stored null as the defaults", async () => {
    freshPage({ files: { "settings.json": { autoImport: null } } });
    await autoImport.ready;
    expect(autoImport.read()).toEqual(settingsShapes.autoImport.defaults);
  });

  it("are readers for screens: members plus update", async () => {
    freshPage();
    const { renderHook, act } = await import("@testing-library/react");
    const { result } = renderHook(() => debug.use());
    expect(result.current).toMatchObject({ lcu: false });
    await act(() => result.current.update({ lcu: true }));
    expect(result.current.lcu).toBe(true);
  });

  it("bind to their own store when given one", async () => {
    const m = memoryHandle({ x: { on: "yes" } });
    const key = createSettingsKey("x", { defaults: { on: false }, members: { on: (v) => typeof v === "boolean" } }, () =>
      Promise.resolve(m.handle),
    );
    await key.ready;
    expect(key.read()).toEqual({ on: false });
  });
});

describe("stored telemetry consent", () => {
  it.each([
    ["no file", undefined, true],
    ["enabled false", { telemetry: { enabled: false } }, false],
    ["enabled true", { telemetry: { enabled: true } }, true],
    ["no member", { telemetry: {} }, true],
    ["a text", { telemetry: { enabled: "no" } }, true],
  ])("%s reads as %s", async (_, file, consent) => {
    freshPage(file ? { files: { "settings.json": file } } : {});
    expect(await storedTelemetryConsent(settingsFile)).toBe(consent);
  });

  it("is on when the store cannot be read", async () => {
    freshPage({ failures: { "plugin:store|load": "broken" } });
    expect(await storedTelemetryConsent(settingsFile)).toBe(true);
  });
});
