import { describe, expect, it } from "vitest";
import type { AssetRequest } from "./assetKey";
import { AssetResolver } from "./resolver";

interface PendingCall {
  asset: AssetRequest;
  answer: (path: string) => void;
  fail: (text: string) => void;
}

// A back end whose dd_get_asset calls the test answers by hand.
function backEnd() {
  const calls: PendingCall[] = [];
  const invoke = (cmd: string, args: Record<string, unknown>) => {
    expect(cmd).toBe("dd_get_asset");
    return new Promise<unknown>((resolve, reject) => {
      calls.push({ asset: args.asset as AssetRequest, answer: resolve, fail: reject });
    });
  };
  return { calls, invoke };
}

const flush = () => new Promise((r) => setTimeout(r, 0));
const item = (id: number): AssetRequest => ({ type: "ItemIcon", item_id: id });
const CACHE = "/home/u/.local/share/com.varnel.quillmere/dragon_cache";

describe("AssetResolver.resolve", () => {
  it("shares one call per key among waiters and answers later requests from its cache", async () => {
    const be = backEnd();
    const r = new AssetResolver({ invoke: be.invoke });
    const a = r.resolve(item(3031));
    const b = r.resolve({ item_id: 3031, type: "ItemIcon" });
    const c = r.resolve(item(1056));
    expect(be.calls.map((k) => k.asset)).toEqual([item(3031), item(1056)]);
    be.calls[0].answer(`${CACHE}/img/item/3031.png`);
    const url = "asset://localhost/" + encodeURIComponent(`${CACHE}/img/item/3031.png`);
    await expect(a).resolves.toBe(url);
    await expect(b).resolves.toBe(url);
    expect(r.inflight.has("ItemIcon:3031")).toBe(false);
    expect(r.peek("ItemIcon:3031")).toBe(url);
    await expect(r.resolve(item(3031))).resolves.toBe(url);
    expect(be.calls).toHaveLength(2);
    be.calls[1].answer(`${CACHE}/img/item/1056.png`);
    await c;
  });

  it("keeps nothing after a failure, so the next request asks again", async () => {
    const be = backEnd();
    const r = new AssetResolver({ invoke: be.invoke });
    const a = r.resolve(item(1));
    const b = r.resolve(item(1));
    be.calls[0].fail("Asset fetch returned 404: https://ddragon.example/img/item/1.png");
    await expect(a).rejects.toBe("Asset fetch returned 404: https://ddragon.example/img/item/1.png");
    await expect(b).rejects.toBe("Asset fetch returned 404: https://ddragon.example/img/item/1.png");
    expect(r.peek("ItemIcon:1")).toBeUndefined();
    expect(r.inflight.size).toBe(0);
    const again = r.resolve(item(1));
    expect(be.calls).toHaveLength(2);
    be.calls[1].answer("/c/1.png");
    await expect(again).resolves.toBe("asset://localhost/%2Fc%2F1.png");
  });

  it.each([
    ["a path that is not text", 42],
    ["an empty path", ""],
    ["null", null],
  ])("fails on %s and keeps nothing", async (_name, answer) => {
    const r = new AssetResolver({ invoke: async () => answer });
    await expect(r.resolve(item(7))).rejects.toBe("dd_get_asset answered no path");
    expect(r.cache.size).toBe(0);
  });

  it("turns a tier in upper and in lower case into two calls", async () => {
    const be = backEnd();
    const r = new AssetResolver({ invoke: be.invoke });
    void r.resolve({ type: "CdRankedEmblem", tier: "GOLD" });
    void r.resolve({ type: "CdRankedEmblem", tier: "gold" });
    expect(be.calls).toHaveLength(2);
  });
});

describe("AssetResolver after an image failed to load", () => {
  async function resolved() {
    const be = backEnd();
    const r = new AssetResolver({ invoke: be.invoke });
    const seen: (string | undefined)[] = [];
    r.subscribe("ItemIcon:3031", () => seen.push(r.peek("ItemIcon:3031")));
    const p = r.resolve(item(3031));
    be.calls[0].answer("/c/3031.png");
    const url = await p;
    return { be, r, url, seen };
  }

  it("asks the back end once more and hands out a fresh address", async () => {
    const { be, r, url, seen } = await resolved();
    r.imageFailed(item(3031), url);
    // Other views with the same broken picture fail too: still one call.
    r.imageFailed(item(3031), url);
    expect(be.calls).toHaveLength(2);
    expect(be.calls[1].asset).toEqual(item(3031));
    be.calls[1].answer("/c/3031.png");
    await flush();
    expect(r.peek("ItemIcon:3031")).toBe(`${url}?r=1`);
    expect(seen).toEqual([url, `${url}?r=1`]);
    // A late report about the old address changes nothing.
    r.imageFailed(item(3031), url);
    expect(be.calls).toHaveLength(2);
  });

  it("gives up when the fresh address fails too, and starts over on the next request", async () => {
    const { be, r, url, seen } = await resolved();
    r.imageFailed(item(3031), url);
    be.calls[1].answer("/c/3031.png");
    await flush();
    const fresh = r.peek("ItemIcon:3031")!;
    r.imageFailed(item(3031), fresh);
    expect(be.calls).toHaveLength(2);
    expect(r.peek("ItemIcon:3031")).toBeUndefined();
    expect(seen).toEqual([url, fresh, undefined]);
    void r.resolve(item(3031));
    expect(be.calls).toHaveLength(3);
  });

  it("drops the broken address when the second call fails", async () => {
    const { be, r, url } = await resolved();
    r.imageFailed(item(3031), url);
    be.calls[1].fail("Failed to fetch asset https://ddragon.example/x: timeout");
    await flush();
    expect(r.peek("ItemIcon:3031")).toBeUndefined();
    expect(r.inflight.size).toBe(0);
  });

  it("may resolve again after the fresh address has loaded", async () => {
    const { be, r, url } = await resolved();
    r.imageFailed(item(3031), url);
    be.calls[1].answer("/c/3031.png");
    await flush();
    const fresh = r.peek("ItemIcon:3031")!;
    r.imageLoaded("ItemIcon:3031", fresh);
    // An hour later the game version changes again and the file goes again.
    r.imageFailed(item(3031), fresh);
    expect(be.calls).toHaveLength(3);
    be.calls[2].answer("/c/3031.png");
    await flush();
    expect(r.peek("ItemIcon:3031")).toBe(`${url}?r=2`);
  });
});
