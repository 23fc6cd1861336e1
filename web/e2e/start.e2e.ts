// The page's start in Chromium on the bridge's double: the order of its
// calls, the catch-up race, the blocked keys and the splash.
import { describe, expect, it } from "vitest";
import { champSelectSnapshot } from "../src/bridge/double/fixtures";
import { builtPage, calls, waitForCalls, type CallRecord } from "./support";

const site = builtPage();

const name = (c: CallRecord) => `${c.cmd}${c.args.event ? " " + c.args.event : ""}${c.args.path ? " " + c.args.path : ""}`;
const dataset = (key: string) => `document.documentElement.dataset.${key} ?? null`;

describe("the start", () => {
  it("draws before anything answers, then calls in its order", async () => {
    // Every store answer held back: the first drawing must not wait for it.
    // (A busy machine may take a second or two to draw; the answers come later still.)
    const { page, context } = await site.open({ double: { latency: { "plugin:store|load": 5000 } } });
    await page.waitForSelector("[data-app-root] [data-screen='HomePage']", { timeout: 4000 });
    expect((await calls(page)).map(name).slice(0, 2)).toEqual(["plugin:store|load settings.json", "plugin:store|load accounts.json"]);

    const c = (await waitForCalls(page, (c) => c.some((x) => x.cmd === "telemetry_set_install_id"))).map(name);
    const at = (n: string) => c.indexOf(n);
    expect(at("telemetry_set_enabled")).toBeGreaterThan(-1);
    expect(at("telemetry_set_enabled")).toBeLessThan(at("telemetry_set_install_id"));
    expect(at("plugin:event|listen lcu-status")).toBeLessThan(at("lcu_is_connected"));
    expect(at("plugin:event|listen champ-select:update")).toBeLessThan(at("lcu_get_champ_select_snapshot"));
    // The subscriptions start at the first drawing, before the stores have answered.
    expect(at("lcu_is_connected")).toBeLessThan(at("plugin:store|get"));
    await context.close();
  });

  it("takes the catch-up answer when no event came first, and drops it when one did", async () => {
    const slow = { latency: { lcu_get_champ_select_snapshot: 600 }, snapshot: champSelectSnapshot };

    const quiet = await site.open({ double: slow });
    await quiet.page.waitForFunction(() => document.documentElement.dataset.champSelectPhase === "ChampSelect");
    await quiet.context.close();

    const raced = await site.open({ double: slow });
    await raced.page.waitForFunction(() => window.__double!.listening("champ-select:update"));
    await raced.page.evaluate((s) => window.__double!.emit("champ-select:update", { ...s, phase: "InProgress" }), champSelectSnapshot);
    await raced.page.waitForFunction(() => document.documentElement.dataset.champSelectPhase === "InProgress");
    // The answer (phase "ChampSelect") has arrived by now, and changed nothing.
    await waitForCalls(raced.page, (c) => c.some((x) => x.cmd === "lcu_get_champ_select_snapshot"));
    await raced.page.waitForTimeout(900);
    expect(await raced.page.evaluate(dataset("champSelectPhase"))).toBe("InProgress");
    await raced.context.close();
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
  // Records when the splash changes, from the very start of the document.
  const timeline = `
    window.splashTimeline = [];
    new MutationObserver(() => {
      const s = document.querySelector("[data-splash]")?.dataset.splash ?? "gone";
      const t = window.splashTimeline;
      if (t.length === 0 ? s === "in" : t[t.length - 1][0] !== s) t.push([s, performance.now()]);
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-splash"] });`;
  const read = (page: import("playwright-core").Page) =>
    page.evaluate(() => (window as unknown as { splashTimeline: [string, number][] }).splashTimeline);

  it.each([
    ["a page drawn at once fades after 1.2 s", "", 1200],
    // No animation frame ever comes, as in a hidden window.
    ["a page never drawn fades at 3 s", "window.requestAnimationFrame = () => 0;", 3000],
  ])("%s, and is gone 220 ms later", async (_, extra, fadesAt) => {
    const { page, context } = await site.open({ before: timeline + extra });
    await page.waitForFunction(() => {
      const t = (window as unknown as { splashTimeline: [string, number][] }).splashTimeline;
      return t.length > 0 && t[t.length - 1][0] === "gone";
    }, undefined, { timeout: 6000, polling: 50 });
    const t = await read(page);
    expect(t.map(([s]) => s)).toEqual(["in", "out", "gone"]);
    const [[, shown], [, out], [, gone]] = t;
    // The bounds only tell the rules apart: a busy machine draws its first
    // frame and runs its timers late (and notes the splash shown a little
    // after its fallback timer starts), but a drawn page never waits for the
    // 3 s fallback.
    expect(out - shown).toBeGreaterThanOrEqual(fadesAt - 150);
    expect(out - shown).toBeLessThan(fadesAt === 3000 ? 4000 : 2900);
    expect(gone - out).toBeGreaterThanOrEqual(200);
    expect(gone - out).toBeLessThan(1200);
    await context.close();
  });

  it("lets clicks through to the page beneath", async () => {
    // The splash's state when the click arrives, whatever the machine's pace.
    const atClick = `document.addEventListener("click", () => {
      window.splashAtClick = document.querySelector("[data-splash]")?.dataset.splash ?? "gone";
    }, true);`;
    // The splash fades 1.2 s after the first draw, which on a loaded machine
    // can come before the load event: the search starts with the document.
    const { page, context } = await site.open({ before: timeline + atClick, waitUntil: "commit" });
    // "Tier List", under the splash: found and clicked in one step.
    const link = await page.waitForFunction(() => {
      if (!document.querySelector("[data-splash='in']")) return null;
      const a = [...document.querySelectorAll("nav a")].find((x) => x.textContent === "Tier List");
      const r = a?.getBoundingClientRect();
      return r ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
    }, undefined, { polling: 50 });
    const { x, y } = (await link.jsonValue())!;
    await page.mouse.click(x, y);
    // Only a click that reached the link navigates; nothing clicks again.
    // The tier list is a whole screen now: a loaded machine may take a while to draw it.
    await page.waitForSelector("[data-screen='TierListPage']", { timeout: 30_000 });
    // The layer was over the page (in or fading out) when the click went through it.
    expect(["in", "out"]).toContain(await page.evaluate(() => (window as unknown as { splashAtClick?: string }).splashAtClick));
    await context.close();
  });
});
