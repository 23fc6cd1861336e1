// The page's start in Chromium on the bridge's double: the order of its
// calls, the catch-up race, the blocked keys and the splash.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { champSelectSnapshot } from "../test/double/fixtures";
import { builtPage, calls, FAKE_EPOCH, pollUntil, waitForCalls, type CallRecord } from "./support";

const site = builtPage();

const name = (c: CallRecord) => `${c.cmd}${c.args.event ? " " + c.args.event : ""}${c.args.path ? " " + c.args.path : ""}`;
const dataset = (key: string) => `document.documentElement.dataset.${key} ?? null`;

describe("the start", () => {
  it("draws before anything answers, then calls in its order", async () => {
    // Every store answer held back (5 s on the page's clock, which stands
    // still): the first drawing must not wait for them.
    const { page, context } = await site.open({ clock: { paused: true }, double: { latency: { "plugin:store|load": 5000 } } });
    await page.waitForSelector("[data-app-root] [data-screen='HomePage']");
    const drawn = (await calls(page)).map(name);
    expect(drawn.slice(0, 2)).toEqual(["plugin:store|load settings.json", "plugin:store|load accounts.json"]);
    // The subscriptions start at the first drawing, before the stores have answered.
    expect(drawn).toContain("lcu_is_connected");
    expect(drawn.some((n) => n.startsWith("plugin:store|get"))).toBe(false);
    await page.clock.runFor(5000);
    await page.clock.resume();

    const c = (await waitForCalls(page, (c) => c.some((x) => x.cmd === "telemetry_set_install_id"))).map(name);
    const at = (n: string) => c.indexOf(n);
    expect(at("telemetry_set_enabled")).toBeGreaterThan(-1);
    expect(at("telemetry_set_enabled")).toBeLessThan(at("telemetry_set_install_id"));
    expect(at("plugin:event|listen lcu-status")).toBeLessThan(at("lcu_is_connected"));
    expect(at("plugin:event|listen champ-select:update")).toBeLessThan(at("lcu_get_champ_select_snapshot"));
    expect(at("lcu_is_connected")).toBeLessThan(at("plugin:store|get"));
    await context.close();
  });

  it("takes the catch-up answer when no event came first, and drops it when one did", async () => {
    // The answer takes 600 ms on the page's clock, which moves only when told.
    const slow = { clock: { paused: true }, double: { latency: { lcu_get_champ_select_snapshot: 600 }, snapshot: champSelectSnapshot } };

    const quiet = await site.open(slow);
    await waitForCalls(quiet.page, (c) => c.some((x) => x.cmd === "lcu_get_champ_select_snapshot"));
    await quiet.page.clock.runFor(600);
    await quiet.page.waitForFunction(() => document.documentElement.dataset.champSelectPhase === "ChampSelect");
    await quiet.context.close();

    const raced = await site.open(slow);
    await raced.page.waitForFunction(() => window.__double!.listening("champ-select:update"));
    await raced.page.evaluate((s) => window.__double!.emit("champ-select:update", { ...s, phase: "InProgress" }), champSelectSnapshot);
    await raced.page.waitForFunction(() => document.documentElement.dataset.champSelectPhase === "InProgress");
    await waitForCalls(raced.page, (c) => c.some((x) => x.cmd === "lcu_get_champ_select_snapshot"));
    // The answer (phase "ChampSelect") arrives, and changes nothing: the
    // page draws a later change, and the phase is still the event's.
    await raced.page.clock.runFor(600);
    await laterDrawing(raced.page);
    expect(await raced.page.evaluate(dataset("champSelectPhase"))).toBe("InProgress");
    await raced.context.close();
  });

  it("fetches no later screen's code at start, and champion select's once the League client is found", async () => {
    const scripts: string[] = [];
    const { page, context } = await site.open({
      onPage: (p) => p.on("request", (r) => void (r.url().endsWith(".js") && scripts.push(new URL(r.url()).pathname.split("/").pop()!))),
    });
    await page.waitForSelector("[data-app-root] [data-screen='HomePage']");
    await page.waitForFunction(() => document.documentElement.dataset.lcuConnected === "false");
    // The chunks are named after the feature each screen comes from.
    const fetched = (features: string[]) => features.filter((f) => scripts.some((s) => s.startsWith(`${f}-`)));
    const later = ["profile", "champion", "tierlist", "settings"];
    expect(fetched([...later, "champ-select"])).toEqual([]);
    await page.evaluate(() => window.__double!.emit("lcu-status", true));
    await pollUntil(() => fetched(["champ-select"]), (f) => f.length === 1, () => `scripts fetched: ${scripts.join(", ")}`);
    expect(fetched(later)).toEqual([]);
    await context.close();
  });

  it("follows lcu-status as the program repeats it", async () => {
    const { page, context } = await site.open();
    await page.waitForFunction(() => window.__double!.listening("lcu-status"));
    await page.waitForFunction(() => document.documentElement.dataset.lcuConnected === "false");
    for (const v of [true, true, false]) {
      await page.evaluate((x) => window.__double!.emit("lcu-status", x), v);
      await page.waitForFunction((x) => document.documentElement.dataset.lcuConnected === String(x), v);
    }
    await context.close();
  });
});

describe("the window's own keys", () => {
  it("do nothing of the web view's, but still reach the page; letters without Ctrl reach text fields", async () => {
    const { page, context } = await site.open();
    await page.waitForSelector("[data-app-root]");
    await page.evaluate(() => {
      const log: [string, boolean][] = [];
      (window as unknown as { keyLog: typeof log }).keyLog = log;
      // Bubbling, after the page's capturing listener.
      window.addEventListener("keydown", (e) => log.push([e.key, e.defaultPrevented]));
      window.addEventListener("contextmenu", (e) => log.push(["contextmenu", e.defaultPrevented]));
      const input = document.createElement("input");
      input.id = "probe";
      document.body.append(input);
      (window as unknown as { marker: number }).marker = 1;
    });
    const blocked = ["F5", "Control+r", "Control+Shift+R", "Control+f", "Control+g", "Control+p", "Control+u", "F3", "F7", "F12"];
    for (const k of blocked) await page.keyboard.press(k);
    await page.click("#probe");
    await page.keyboard.type("rfgpu");
    await page.click("#probe", { button: "right" });
    await page.click("body", { button: "right", position: { x: 500, y: 400 } });

    const log = (await page.evaluate(() => (window as unknown as { keyLog: [string, boolean][] }).keyLog)) as [string, boolean][];
    const prevented = log.filter(([k]) => !["Control", "Shift"].includes(k)).map(([, p]) => p);
    expect(prevented).toEqual([
      ...blocked.map(() => true),
      ...["r", "f", "g", "p", "u"].map(() => false),
      true,
      true,
    ]);
    expect(await page.inputValue("#probe")).toBe("rfgpu");
    // Still the same document: nothing reloaded it.
    expect(await page.evaluate(() => (window as unknown as { marker?: number }).marker)).toBe(1);
    await context.close();
  });
});

describe("the splash", () => {
  // Notes each change of the splash at the page's time since the start,
  // from the very first script of the document. The page's clock stands
  // still unless the test moves it, so the times are exact.
  const timeline = `
    window.splashTimeline = [];
    new MutationObserver(() => {
      const s = document.querySelector("[data-splash]")?.dataset.splash ?? "gone";
      const t = window.splashTimeline;
      if (t.length === 0 ? s === "in" : t[t.length - 1][0] !== s) t.push([s, Date.now() - ${FAKE_EPOCH}]);
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-splash"] });`;
  const read = (page: Page) => page.evaluate(() => (window as unknown as { splashTimeline: [string, number][] }).splashTimeline);
  const splash = (page: Page) => page.evaluate(() => document.querySelector("[data-splash]")?.getAttribute("data-splash") ?? "gone");
  const waitForSplash = (page: Page, state: string) =>
    page.waitForFunction((s) => (document.querySelector("[data-splash]")?.getAttribute("data-splash") ?? "gone") === s, state);

  it.each([
    ["a page drawn at once fades at 1.2 s", "", 1200],
    // Its first animation frame comes at 2 s, between the minimum and the maximum.
    ["a page first drawn at 2 s fades then", "window.requestAnimationFrame = (f) => setTimeout(() => f(performance.now()), 2000); window.cancelAnimationFrame = (id) => clearTimeout(id);", 2000],
    // No animation frame ever comes, as in a hidden window.
    ["a page never drawn fades at 3 s", "window.requestAnimationFrame = () => 0; window.cancelAnimationFrame = () => {};", 3000],
  ])("%s, and is gone 220 ms later", async (_, frames, fadesAt) => {
    const { page, context } = await site.open({ clock: { paused: true, before: timeline + frames } });
    // The first drawing's effects have run: the splash's timers are set, at 0.
    await page.waitForFunction(() => document.documentElement.dataset.lcuConnected !== undefined && window.__double!.listening("lcu-status"));

    await page.clock.runFor(fadesAt - 1);
    await laterDrawing(page);
    expect(await splash(page)).toBe("in");
    await page.clock.runFor(1);
    await waitForSplash(page, "out");
    // The fade's own timer is set once the page has drawn "out".
    await laterDrawing(page);
    await page.clock.runFor(219);
    await laterDrawing(page);
    expect(await splash(page)).toBe("out");
    await page.clock.runFor(1);
    await waitForSplash(page, "gone");
    expect(await read(page)).toEqual([
      ["in", 0],
      ["out", fadesAt],
      ["gone", fadesAt + 220],
    ]);
    await context.close();
  });

  it("is drawn by the document before any script, where the script's own copy then stands", async () => {
    // Where the layer, the crest and the wordmark's line lie once the faces
    // have settled, and how the entrance stands.
    const look = (page: Page) =>
      page.evaluate(async () => {
        await document.fonts.ready;
        // To a tenth of a pixel: the centring of the crest over a wordmark
        // of another width rounds differently, far below what is drawn.
        const box = (s: string) => {
          const r = document.querySelector(`[data-splash] ${s}`)!.getBoundingClientRect();
          return [r.x, r.y, r.width, r.height].map((v) => Math.round(v * 10) / 10);
        };
        const layer = document.querySelector<HTMLElement>("[data-splash]")!;
        const [, y, , height] = box("[data-part=wordmark]");
        return {
          phase: layer.dataset.splash,
          // The wordmark's width is its face's; only its line counts.
          boxes: { layer: box(""), crest: box("svg"), wordmarkLine: [y, height] },
          entrance: layer.getAnimations({ subtree: true }).map((a) => a.playState),
        };
      });
    // No script of the page ever loads, nor the brand face (the document's
    // copy is painted before it has come): the document's copy alone, held
    // at its first frame (a copy that moved would start over under the
    // script's).
    const still = await site.open({ onPage: (p) => p.route(/\.(js|woff2)$/, (r) => r.abort()) });
    const fromDocument = await look(still.page);
    expect(fromDocument.phase).toBe("still");
    expect(fromDocument.entrance).toEqual(["paused", "paused", "paused", "paused"]);
    await still.context.close();
    // The script's copy in the brand face, on a clock that stands still so that it stays.
    const drawn = await site.open({ clock: { paused: true } });
    await drawn.page.waitForSelector("[data-splash='in']");
    const fromScript = await look(drawn.page);
    expect(fromScript.boxes).toEqual(fromDocument.boxes);
    // Its entrance plays (or has played by now, on a slow machine).
    expect(fromScript.entrance).toHaveLength(4);
    expect(fromScript.entrance).not.toContain("paused");
    // Nothing of the document's copy is left beside it.
    expect(await drawn.page.locator("[data-splash]").count()).toBe(1);
    await drawn.context.close();
  });

  it("lets clicks through to the page beneath", async () => {
    // The splash's state when the click arrives.
    const atClick = `document.addEventListener("click", () => {
      window.splashAtClick = document.querySelector("[data-splash]")?.dataset.splash ?? "gone";
    }, true);`;
    // The page's clock stands still: the splash stays over the page until the click.
    const { page, context } = await site.open({ before: atClick, clock: { paused: true } });
    // "Tier List", under the splash.
    const link = await page.waitForFunction(() => {
      if (!document.querySelector("[data-splash='in']")) return null;
      const a = [...document.querySelectorAll("nav a")].find((x) => x.textContent === "Tier List");
      const r = a?.getBoundingClientRect();
      return r ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
    });
    const { x, y } = (await link.jsonValue())!;
    await page.mouse.click(x, y);
    // Only a click that reached the link navigates; nothing clicks again.
    await page.waitForSelector("[data-screen='TierListPage']");
    expect(await page.evaluate(() => (window as unknown as { splashAtClick?: string }).splashAtClick)).toBe("in");
    await context.close();
  });
});

/**
 * Has the page draw a change of its own (the League client's flag, pushed)
 * and waits until the document shows it. React runs the effects of every
 * earlier drawing before it draws a later one, and draws updates made
 * before it with it: by then the page has done all it was set to do so far.
 */
async function laterDrawing(page: Page) {
  const next = (await page.evaluate(dataset("lcuConnected"))) !== "true";
  await page.evaluate((v) => window.__double!.emit("lcu-status", v), next);
  await page.waitForFunction((v) => document.documentElement.dataset.lcuConnected === String(v), next);
}
