// The image resolver and its views in Chromium: the test page of
// test/pages/images (the real resolver, hooks and icon views over the
// page's own bridge transport) served by Vite, the program played by the
// bridge's double, the cached files served over http by the test.
import type { Browser, Page, Route } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ShownView } from "../test/pages/images/page";
import { cachePath } from "../test/pages/images/paths";
import { launchChromium, openPage as openDoubledPage, serveSources, WAIT_LIMIT } from "./support";

let sources: Awaited<ReturnType<typeof serveSources>>;
let browser: Browser;
let origin: string;

beforeAll(async () => {
  sources = await serveSources();
  origin = sources.origin;
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await sources?.close();
});

const picture = (fill: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48"><rect width="48" height="48" fill="${fill}"/></svg>`;

interface Served {
  /** Paths asked for, in order (query included). */
  requests: string[];
  /** Cached files that are gone: answered 404. */
  gone: Set<string>;
  /** Errors the page threw. */
  errors: string[];
}

async function closePage(page: Page, served: Served) {
  await page.context().close();
  expect(served.errors).toEqual([]);
}

async function openPage(): Promise<{ page: Page; served: Served }> {
  const { page } = await openDoubledPage(browser, `${origin}/test/pages/images/page.html`);
  const served: Served = { requests: [], gone: new Set(), errors: [] };
  await page.route("**/__asset/**", async (route: Route) => {
    const url = new URL(route.request().url());
    served.requests.push(url.pathname.slice("/__asset/".length) + url.search);
    const path = decodeURIComponent(url.pathname.slice("/__asset/".length));
    if (served.gone.has(path)) return route.fulfill({ status: 404, contentType: "text/plain", body: "not found" });
    return route.fulfill({ status: 200, contentType: "image/svg+xml", body: picture(path.includes("Champion") ? "#3b82f6" : "#e89a3c") });
  });
  page.on("pageerror", (err) => served.errors.push(String(err)));
  await page.waitForFunction(() => window.__images !== undefined);
  return { page, served };
}

const poll = <T,>(f: () => T | Promise<T>) => expect.poll(f, { timeout: WAIT_LIMIT });
const show = (page: Page, views: ShownView[]) => page.evaluate((v) => window.__images.show(v), views);
const assetCalls = (page: Page) => page.evaluate(() => window.__images.control.calls());

/** What a slot shows: its image's address once the image has loaded, else "placeholder" or "empty". */
function slotState(page: Page, slot: string) {
  return page.evaluate((s) => {
    const el = document.querySelector(`[data-slot="${s}"]`);
    const img = el?.querySelector("img");
    if (img) return img.complete && img.naturalWidth > 0 ? img.getAttribute("src") : "loading";
    if (el?.querySelector("[data-placeholder]")) return "placeholder";
    return "empty";
  }, slot);
}

// Records every address an image in the slot ever carried.
function recordSources(page: Page, slot: string) {
  return page.evaluate((s) => {
    const seen: string[] = [];
    (window as unknown as Record<string, string[]>)[`__seen_${s}`] = seen;
    const el = document.querySelector(`[data-slot="${s}"]`)!;
    const note = () => el.querySelectorAll("img").forEach((img) => seen.push(img.getAttribute("src") ?? ""));
    new MutationObserver(note).observe(el, { subtree: true, childList: true, attributes: true, attributeFilter: ["src"] });
    note();
  }, slot);
}
const recorded = (page: Page, slot: string) =>
  page.evaluate((s) => [...new Set((window as unknown as Record<string, string[]>)[`__seen_${s}`])], slot);

const addressOf = (key: string) => "/__asset/" + encodeURIComponent(cachePath(key));

/**
 * A later image, of its own key, shown beside `views` and loaded: what the
 * earlier images' answers and loads were going to set off has happened by
 * then, in the same turns of the page.
 */
async function laterImage(page: Page, views: ShownView[]) {
  await show(page, [...views, { slot: "later", kind: "item", id: 1001 }]);
  await poll(async () => (await assetCalls(page)).includes("ItemIcon:1001")).toBe(true);
  await page.evaluate(() => window.__images.control.release("ItemIcon:1001"));
  await poll(() => slotState(page, "later")).toBe(addressOf("ItemIcon:1001"));
}
const notLater = (keys: string[]) => keys.filter((k) => k !== "ItemIcon:1001");

describe("images in the page", () => {
  it("two views of the same item make one dd_get_asset call and both show the picture", async () => {
    const { page, served } = await openPage();
    await page.evaluate(() => window.__images.control.hold(true));
    await show(page, [
      { slot: "a", kind: "item", id: 3031 },
      { slot: "b", kind: "item", id: 3031 },
    ]);
    await poll(() => assetCalls(page)).toEqual(["ItemIcon:3031"]);
    expect(await slotState(page, "a")).toBe("placeholder");
    await page.evaluate(() => window.__images.control.release());
    const url = addressOf("ItemIcon:3031");
    await poll(() => slotState(page, "a")).toBe(url);
    await poll(() => slotState(page, "b")).toBe(url);
    // A third view later gets the picture from the cache, on its first drawing.
    await show(page, [
      { slot: "a", kind: "item", id: 3031 },
      { slot: "b", kind: "item", id: 3031 },
      { slot: "c", kind: "item", id: 3031 },
    ]);
    expect(await page.evaluate(() => document.querySelector('[data-slot="c"] img')?.getAttribute("src"))).toBe(url);
    expect(await assetCalls(page)).toEqual(["ItemIcon:3031"]);
    await closePage(page, served);
  });

  it.each([
    ["the first call answers first", ["CdChampionIcon:103", "CdChampionIcon:157"]],
    ["the second call answers first", ["CdChampionIcon:157", "CdChampionIcon:103"]],
  ])("a view that changes champion while its call is pending never shows the first one (%s)", async (_name, order) => {
    const { page, served } = await openPage();
    await page.evaluate(() => window.__images.control.hold(true));
    await show(page, [{ slot: "x", kind: "champion", id: 103 }]);
    await recordSources(page, "x");
    await poll(() => assetCalls(page)).toEqual(["CdChampionIcon:103"]);
    await show(page, [{ slot: "x", kind: "champion", id: 157 }]);
    await poll(() => assetCalls(page)).toEqual(["CdChampionIcon:103", "CdChampionIcon:157"]);
    for (const key of order) await page.evaluate((k) => window.__images.control.release(k), key);
    const second = addressOf("CdChampionIcon:157");
    await poll(() => slotState(page, "x")).toBe(second);
    // The first answer has come, whichever came last: it went into the shared cache.
    await poll(() => page.evaluate(() => window.__images.resolver.peek("CdChampionIcon:103"))).toBe(addressOf("CdChampionIcon:103"));
    // Had it been going to paint in the view, it would have by the time a later image has loaded.
    await laterImage(page, [{ slot: "x", kind: "champion", id: 157 }]);
    expect(await recorded(page, "x")).toEqual([second]);
    await closePage(page, served);
  });

  it.each([
    ["is back once the back end has fetched it again", true],
    ["stays gone", false],
  ])("an image whose cached file has gone is resolved once more with a fresh address: the file %s", async (_name, comesBack) => {
    const { page, served } = await openPage();
    const key = "ItemIcon:6672";
    const path = decodeURIComponent(addressOf(key).slice("/__asset/".length));
    served.gone.add(path);
    await page.evaluate(() => window.__images.control.hold(true));
    await show(page, [
      { slot: "a", kind: "item", id: 6672 },
      { slot: "b", kind: "item", id: 6672 },
    ]);
    await poll(() => assetCalls(page)).toEqual([key]);
    await page.evaluate(() => window.__images.control.release());
    // Both views fail on the old address; the back end is asked once more.
    await poll(() => assetCalls(page)).toEqual([key, key]);
    expect(await slotState(page, "a")).toBe("placeholder");
    if (comesBack) served.gone.delete(path);
    await page.evaluate(() => window.__images.control.release());
    const fresh = `${addressOf(key)}?r=1`;
    if (comesBack) {
      await poll(() => slotState(page, "a")).toBe(fresh);
      await poll(() => slotState(page, "b")).toBe(fresh);
    } else {
      await poll(() => served.requests.filter((r) => r.endsWith("?r=1")).length).toBeGreaterThan(0);
      // The fresh address failed too: the resolver forgets the key, and both views keep their placeholder.
      await poll(() => page.evaluate((k) => window.__images.resolver.peek(k) ?? "forgotten", key)).toBe("forgotten");
      expect(await slotState(page, "a")).toBe("placeholder");
      expect(await slotState(page, "b")).toBe("placeholder");
    }
    // Once more, and no further: no loop of calls or loads, by the time a later image has loaded.
    await laterImage(page, [
      { slot: "a", kind: "item", id: 6672 },
      { slot: "b", kind: "item", id: 6672 },
    ]);
    expect(notLater(await assetCalls(page))).toEqual([key, key]);
    expect(served.requests.filter((r) => !r.startsWith(encodeURIComponent(cachePath("ItemIcon:1001"))))).toEqual([
      addressOf(key).slice("/__asset/".length),
      fresh.slice("/__asset/".length),
    ]);
    if (!comesBack) {
      expect(await slotState(page, "a")).toBe("placeholder");
      expect(await slotState(page, "b")).toBe("placeholder");
    }
    await closePage(page, served);
  });
});
