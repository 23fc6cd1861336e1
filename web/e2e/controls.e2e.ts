// The filter controls in Chromium: the test page of test/pages/controls
// served by Vite. The motion components on the same page are in motion.e2e.ts.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ControlsState } from "../test/pages/controls/page";
import { launchChromium, serveSources } from "./support";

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

async function open(reducedMotion: "reduce" | "no-preference" = "no-preference"): Promise<{ context: BrowserContext; page: Page; close(): Promise<void> }> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 }, reducedMotion });
  const page = await context.newPage();
  const errors: string[] = [];
  const outside: string[] = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("request", (r) => {
    if (!r.url().startsWith(origin) && !r.url().startsWith("data:")) outside.push(r.url());
  });
  await page.goto(`${origin}/test/pages/controls/page.html`);
  await page.waitForSelector("[data-lane-toggle]");
  return {
    context,
    page,
    async close() {
      await context.close();
      expect(errors).toEqual([]);
      expect(outside).toEqual([]);
    },
  };
}

const set = (page: Page, patch: Partial<ControlsState>) => page.evaluate((p) => window.__controls.set(p), patch);
const changes = (page: Page) => page.evaluate(() => window.__controls.changes);
const trigger = (label: string) => `button[role=combobox][aria-label="${label}"]`;

describe("the lane toggle", () => {
  it("marks the chosen lane pressed, and every press, the pressed one too, reports its lane", async () => {
    const { page, close } = await open();
    const pressed = () =>
      page.$$eval("[data-lane-toggle] button", (bs) => bs.filter((b) => b.getAttribute("aria-pressed") === "true").map((b) => b.dataset.lane));
    expect(await page.$$eval("[data-lane-toggle] button", (bs) => bs.map((b) => b.querySelector("svg")!.getAttribute("aria-label")))).toEqual([
      "All",
      "Top",
      "Jungle",
      "Middle",
      "Bottom",
      "Utility",
    ]);
    expect(await pressed()).toEqual(["all"]);
    await page.click("[data-lane=utility]");
    await page.waitForFunction(() => window.__controls.get().lane === "utility");
    expect(await pressed()).toEqual(["utility"]);
    await page.click("[data-lane=utility]");
    // The keyboard: the buttons are reached in order and pressed with Space or Enter.
    await page.focus("[data-lane=top]");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Space");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    expect(await changes(page)).toEqual([
      ["lane", "utility"],
      ["lane", "utility"],
      ["lane", "jungle"],
      ["lane", "middle"],
    ]);
    // A value no button has: none pressed.
    await set(page, { lane: "support" });
    expect(await pressed()).toEqual([]);
    // Buttons 32 x 24, pictures 16 x 16.
    const sizes = await page.$$eval("[data-lane-toggle] button", (bs) =>
      bs.map((b) => {
        const r = b.getBoundingClientRect();
        const i = b.querySelector("svg")!.getBoundingClientRect();
        return [r.width, r.height, i.width, i.height];
      }),
    );
    expect(new Set(sizes.map((s) => s.join("x")))).toEqual(new Set(["32x24x16x16"]));
    await close();
  });
});

describe("the drop-downs", () => {
  const shown = (page: Page, label: string) => page.$eval(trigger(label), (t) => (t.querySelector("span")?.textContent ?? "").trim());

  it.each([
    ["Rank", "emerald_plus", "Emerald+", true],
    ["Region", "global", "Global", true],
    ["Build mode", "ranked", "Ranked", false],
    ["Opponent role", "all", "All roles", true],
  ])("%s shows the chosen option with its picture", async (label, _id, text, picture) => {
    const { page, close } = await open();
    expect(await shown(page, label)).toBe(text);
    expect(await page.locator(`${trigger(label)} svg`).count()).toBe(picture ? 2 : 1); // and the chevron
    await close();
  });

  it("a value not in its table leaves the control blank; choosing an option replaces it", async () => {
    const { page, close } = await open();
    await set(page, { rank: "diamond_plus", region: "euw1" });
    expect(await shown(page, "Rank")).toBe("");
    expect(await shown(page, "Region")).toBe("");
    await page.click(trigger("Rank"));
    await page.waitForSelector("[role=listbox]");
    // Nothing is marked chosen.
    expect(await page.locator("[role=option][data-state=checked]").count()).toBe(0);
    await page.click("[role=option] >> text=Gold");
    await page.waitForFunction(() => window.__controls.get().rank === "gold");
    expect(await shown(page, "Rank")).toBe("Gold");
    expect(await changes(page)).toEqual([["rank", "gold"]]);
    await close();
  });

  it("opens below, aligned to its start, without motion; the options in table order, the chosen one checked, labels lined up", async () => {
    const { page, close } = await open();
    const count = await page.evaluate((sel) => {
      (document.querySelector(sel) as HTMLElement).dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, button: 0, pointerType: "mouse" }));
      return new Promise<number>((r) => requestAnimationFrame(() => r(document.getAnimations().length)));
    }, trigger("Rank"));
    await page.waitForSelector("[role=listbox]");
    expect(count).toBe(0);
    const list = await page.evaluate((sel) => {
      const t = document.querySelector(sel)!.getBoundingClientRect();
      const l = document.querySelector("[role=listbox]")!.getBoundingClientRect();
      const options = [...document.querySelectorAll("[role=option]")].map((o) => {
        const slot = o.querySelector("[data-icon-slot]")!.getBoundingClientRect();
        const text = o.querySelector("[data-icon-slot] + span")!.getBoundingClientRect();
        return {
          label: o.textContent,
          checked: o.getAttribute("data-state") === "checked",
          picture: o.querySelector("[data-icon-slot] svg") !== null,
          slot: [slot.width, slot.height],
          textLeft: text.left,
        };
      });
      return { below: l.top >= t.bottom, start: Math.abs(l.left - t.left) < 1, options };
    }, trigger("Rank"));
    expect([list.below, list.start]).toEqual([true, true]);
    expect(list.options.map((o) => o.label)).toEqual([
      "All Ranks",
      "1-Trick",
      "Challenger",
      "Grandmaster",
      "Master",
      "Diamond",
      "Emerald+",
      "Emerald",
      "Platinum",
      "Gold",
      "Silver",
      "Bronze",
      "Iron",
      "Unranked",
    ]);
    expect(list.options.filter((o) => o.checked).map((o) => o.label)).toEqual(["Emerald+"]);
    // "All Ranks" has no picture but its slot; every label starts at the same place.
    expect(list.options.filter((o) => !o.picture).map((o) => o.label)).toEqual(["All Ranks"]);
    expect(new Set(list.options.map((o) => o.slot.join("x")))).toEqual(new Set(["16x16"]));
    expect(new Set(list.options.map((o) => o.textLeft)).size).toBe(1);
    await page.keyboard.press("Escape");
    await close();
  });

  it("a table without pictures has no slots", async () => {
    const { page, close } = await open();
    await page.click(trigger("Build mode"));
    await page.waitForSelector("[role=listbox]");
    expect(await page.$$eval("[role=option]", (os) => os.map((o) => o.textContent))).toEqual(["Ranked", "ARAM", "Swiftplay"]);
    expect(await page.locator("[role=option] [data-icon-slot]").count()).toBe(0);
    await close();
  });

  it("works from the keyboard; Escape closes and gives the focus back to the control", async () => {
    const { page, close } = await open();
    const highlighted = (text: string) => page.waitForSelector(`[role=option][data-highlighted]:has-text("${text}")`);
    await page.focus(trigger("Region"));
    await page.keyboard.press("Enter");
    // The list opens on the chosen option.
    await highlighted("Global");
    await page.keyboard.press("ArrowDown");
    await highlighted("NA");
    await page.keyboard.press("ArrowDown");
    await highlighted("EUW");
    await page.keyboard.press("Enter");
    await page.waitForSelector("[role=listbox]", { state: "detached" });
    expect(await changes(page)).toEqual([["region", "euw"]]);
    // The list gives the focus back after it has gone, in a later task.
    await page.waitForFunction((sel) => document.activeElement === document.querySelector(sel), trigger("Region"));

    await page.keyboard.press("ArrowDown");
    await page.waitForSelector("[role=listbox]");
    await page.keyboard.press("Escape");
    await page.waitForSelector("[role=listbox]", { state: "detached" });
    await page.waitForFunction((sel) => document.activeElement === document.querySelector(sel), trigger("Region"));
    expect(await changes(page)).toEqual([["region", "euw"]]);
    await close();
  });

  it("a letter typed on the closed control chooses the next option that starts with it", async () => {
    const { page, close } = await open();
    // Its list has never been drawn: the control is reached and typed on at once.
    await page.focus(trigger("Region"));
    await page.keyboard.press("k");
    await page.waitForFunction(() => window.__controls.get().region === "kr");
    expect(await page.locator("[role=listbox]").count()).toBe(0);
    expect(await shown(page, "Region")).toBe("KR");
    expect(await changes(page)).toEqual([["region", "kr"]]);
    await close();
  });
});
