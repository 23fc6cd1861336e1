// Every motion of the screens, with and without reduced motion, in one
// table: what stands still when the system asks for stillness (content
// swaps, list reorders, height changes, entrances, disclosures, damage bars,
// the hovered suggestion, the draft panels' and retry buttons' spinners, the
// save toggle's cross-fade) and what still moves (placeholder pulses, the
// splash, the spinners of the search box, the import controls and toasts,
// tooltips). The motion components on their test page
// (test/pages/controls), the screens on the built page over the double.
// The window frame's own motions (the navigation's fade, the account menu)
// are checked in frame.e2e.ts.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { availableUpdate } from "../test/double/updateFixtures";
import { fullDraftSteps } from "../test/double/draftWorld";
import type { DoubleOptions } from "../test/double/double";
import type { ControlsState } from "../test/pages/controls/page";
import { launchChromium, openPage, servePage, serveSources, WAIT_LIMIT } from "./support";

let sources: Awaited<ReturnType<typeof serveSources>>;
let built: Awaited<ReturnType<typeof servePage>>;
let browser: Browser;

beforeAll(async () => {
  [sources, built, browser] = await Promise.all([serveSources(), servePage(), launchChromium()]);
});

afterAll(async () => {
  await browser?.close();
  await sources?.close();
  await built?.close();
});

type Setting = "reduce" | "no-preference";

interface Motion {
  target: HTMLElement;
  /** "scripted" for an animate() call, else the CSS animation's or transition's name. */
  name: string;
  cancelled(): boolean;
}

// Every motion the page starts is kept from its first script on: a check
// then sees one that a slow frame let run to its end before the check
// looked, and an endless one that started long before.
const recorder = `(() => {
  const started = [];
  window.__motions = started;
  const animate = Element.prototype.animate;
  Element.prototype.animate = function (...args) {
    const a = animate.apply(this, args);
    started.push({ target: this, name: "scripted", cancelled: () => a.playState === "idle" });
    return a;
  };
  const never = () => false;
  document.addEventListener("animationstart", (e) => started.push({ target: e.target, name: e.animationName, cancelled: never }), true);
  document.addEventListener("transitionrun", (e) => started.push({ target: e.target, name: "transition " + e.propertyName, cancelled: never }), true);
})();`;

/** Answers of these commands never come: what waits for them stays as it is. */
const hang = (cmds: string[]) =>
  `for (const c of ${JSON.stringify(cmds)}) window.__double.setHandler(c, () => new Promise(() => {}));`;

interface Opened {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

async function components(reducedMotion: Setting): Promise<Opened> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 }, reducedMotion });
  context.setDefaultTimeout(WAIT_LIMIT);
  await context.addInitScript({ content: recorder });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("request", (r) => {
    if (!r.url().startsWith(sources.origin) && !r.url().startsWith("data:")) errors.push(`left the page: ${r.url()}`);
  });
  await page.goto(`${sources.origin}/test/pages/controls/page.html`);
  await page.waitForSelector("[data-lane-toggle]");
  return { context, page, errors };
}

interface ScreenOptions {
  double?: DoubleOptions;
  /** Commands left unanswered from the start. */
  hang?: string[];
  /** Where the router goes once the page runs (champion select goes by itself). */
  route?: string;
  clock?: boolean;
}

async function screen(reducedMotion: Setting, o: ScreenOptions): Promise<Opened> {
  const { context, page } = await openPage(browser, built.url, {
    reducedMotion,
    double: o.double,
    clock: o.clock,
    before: recorder + (o.hang ? hang(o.hang) : ""),
  });
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (o.route) {
    await page.waitForFunction(() => window.__qmTest?.canNavigate());
    await page.evaluate((r) => window.__qmTest!.navigate(r), o.route);
  }
  return { context, page, errors };
}

/** From here on the page's pointers and clicks count as new: what was started before is left out. */
const mark = (page: Page) => page.evaluate(() => (window as unknown as { __mark: number; __motions: Motion[] }).__mark = (window as unknown as { __motions: Motion[] }).__motions.length);

/**
 * The names of the motions that ran on `selector`'s elements or inside them
 * since the mark (since the start without one), by the frame after now; one
 * cancelled again by then did not play.
 */
const motionsOn = (page: Page, selector: string) =>
  page.evaluate(
    (s) =>
      new Promise<string[]>((resolve) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const w = window as unknown as { __mark?: number; __motions: Motion[] };
            const hosts = [...document.querySelectorAll(s)];
            const names = w.__motions
              .slice(w.__mark ?? 0)
              .filter((m) => !m.cancelled() && hosts.some((h) => h.contains(m.target)))
              .map((m) => m.name);
            // And what runs there now, should its start have gone unheard.
            const running = hosts
              .flatMap((h) => h.getAnimations({ subtree: true }))
              .filter((a) => a.playState === "running")
              .map((a) => (a instanceof CSSAnimation ? a.animationName : a instanceof CSSTransition ? `transition ${a.transitionProperty}` : "scripted"));
            resolve([...new Set([...names, ...running])].sort());
          }),
        ),
      ),
    selector,
  );

// The motion components: what a change starts by the frame after it (the
// height follows the size observer, which reports after the first frame's
// layout), by what they move.
const motionsAfter = (page: Page, patch: Partial<ControlsState>) =>
  page.evaluate((p) => {
    const motions = (window as unknown as { __motions: Motion[] }).__motions;
    const from = motions.length;
    const before = new Set(document.getAnimations());
    window.__controls.set(p);
    return new Promise<string[]>((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() =>
        resolve(
          [
            ...motions.slice(from).filter((m) => m.name === "scripted" && !m.cancelled()),
            // The CSS ones fill both ways, and stay visible to getAnimations when they end.
            ...document
              .getAnimations()
              .filter((a) => a instanceof CSSAnimation && !before.has(a) && a.playState !== "idle")
              .map((a) => ({ target: (a.effect as KeyframeEffect).target as HTMLElement })),
          ]
            .map(({ target }) => {
              const content = document.querySelector("[data-box-content]")!;
              if (target === content.parentElement) return "entrance";
              if (target.contains(content)) return "height";
              return target.dataset.motionKey ?? target.dataset.entering ?? "other";
            })
            .sort(),
        ),
      )),
    );
  }, patch);

// Brings every running motion to its end at once, rather than waiting it out.
const finishMotions = (page: Page) =>
  page.evaluate(() =>
    Promise.all(
      document.getAnimations().map((a) => {
        // An endless one has no end to go to; there is none here.
        a.finish();
        return a.finished.catch(() => {});
      }),
    ),
  );

const snap = (name: string) => fullDraftSteps.find((s) => s.name === name)!.snapshot;
const draft = (snapshot: string, more: Partial<DoubleOptions> = {}): DoubleOptions => ({ world: "full-draft", connected: true, snapshot: snap(snapshot), ...more });
const push = (page: Page, name: string) => page.evaluate((s) => window.__double!.setSnapshot(s), snap(name));
const hangNow = (page: Page, cmds: string[]) => page.evaluate((c) => new Function(c)(), hang(cmds));
const STATS = ["lolalytics_get_tierlist", "lolalytics_get_champion", "lolalytics_get_champion_synergy", "lolalytics_get_opponent_build"];
const PROFILE = "/summoner-profile/kr/Hide%20on%20bush/KR1";
const PLAYER_COMMANDS = ["api_get_summoner_by_riot_id", "api_get_ranked_entries_by_puuid", "api_get_matches_by_puuid", "api_get_match_ids_by_puuid"];

interface Row {
  /** What moves, in words. */
  element: string;
  open(setting: Setting): Promise<Opened>;
  /** Brings the element about and gives what it saw move. */
  look(page: Page): Promise<unknown>;
  /** What moves without reduced motion. */
  moves: unknown;
  /** Under reduced motion: "still" (nothing of it moves) or "moves" (the same as without). */
  reduced: "still" | "moves";
}

/** The same look with nothing moved: every list in it empty. */
const stood = (v: unknown): unknown => (Array.isArray(v) ? (v.every(Array.isArray) && v.length > 0 ? v.map(() => []) : []) : v);

const table: Row[] = [
  {
    element: "a list reorder: moved items slide, a new one fades in, a change cancels the running ones",
    open: components,
    async look(page) {
      // The first layout stands still.
      const first = await page.evaluate(() => document.getAnimations().length);
      return [
        first === 0 ? [] : ["first layout moved"],
        await motionsAfter(page, { keys: ["b", "a", "c", "d"] }),
        await motionsAfter(page, { keys: ["b", "a", "c", "d", "e"] }),
        await motionsAfter(page, { keys: ["e", "b", "a", "c", "d"] }),
        await motionsAfter(page, { keys: ["b", "e", "a", "c", "d"] }),
      ];
    },
    moves: [[], ["a", "b"], ["e"], ["a", "b", "c", "d", "e"], ["b", "e"]],
    reduced: "still",
  },
  {
    element: "a container's height, its content's entrance, the content-enter class; a width change jumps",
    open: components,
    async look(page) {
      const seen = [await motionsAfter(page, { lines: 5 })];
      await finishMotions(page);
      seen.push(await motionsAfter(page, { transitionKey: "one" }));
      await finishMotions(page);
      seen.push(await motionsAfter(page, { entering: ["x"] }));
      await finishMotions(page);
      seen.push(await motionsAfter(page, { width: 200, lines: 3 }));
      return seen;
    },
    moves: [["height"], ["entrance"], ["x"], []],
    reduced: "still",
  },
  {
    element: "the start-up splash",
    open: (s) => screen(s, {}),
    // Its parts' entrances (the ground's fade is over by the time a look can come).
    look: async (page) => (await motionsOn(page, "[data-splash]")).filter((m) => !m.startsWith("transition")),
    moves: ["splash-bar-stretch", "splash-chevron-reveal", "splash-peak-rise", "splash-wordmark-rise"],
    reduced: "moves",
  },
  {
    element: "the tier list's placeholder rows pulse",
    open: (s) => screen(s, { route: "/tierlist", hang: ["lolalytics_get_tierlist"] }),
    async look(page) {
      await page.waitForSelector("[data-row-placeholder]");
      return motionsOn(page, "[data-row-placeholder]");
    },
    moves: ["pulse"],
    reduced: "moves",
  },
  {
    element: "a retry button's spinner (the draft's item builds)",
    open: (s) => screen(s, { double: draft("lock-in", { failures: { lolalytics_get_opponent_build: "Relay returned 500" } }) }),
    async look(page) {
      const retry = page.locator('button[aria-label="Retry item builds"]');
      await retry.waitFor();
      await hangNow(page, ["lolalytics_get_opponent_build"]);
      await page.evaluate(() => window.__double!.succeed("lolalytics_get_opponent_build" as never));
      await retry.click();
      await page.waitForSelector('button[aria-label="Retry item builds"][aria-busy=true]');
      return motionsOn(page, 'button[aria-label="Retry item builds"][aria-busy=true]');
    },
    moves: ["spin"],
    reduced: "still",
  },
  {
    element: "the profile's placeholders pulse",
    open: (s) => screen(s, { route: PROFILE, hang: PLAYER_COMMANDS }),
    async look(page) {
      await page.waitForSelector("[data-profile-header=placeholder]");
      return motionsOn(page, "[data-profile-header=placeholder]");
    },
    moves: ["pulse"],
    reduced: "moves",
  },
  {
    element: "the champion page's placeholder pulses",
    open: (s) => screen(s, { route: "/champion/ahri", hang: ["lolalytics_get_champion"] }),
    async look(page) {
      await page.getByRole("status", { name: "Loading champion build" }).waitFor();
      return motionsOn(page, "[role=status][aria-label='Loading champion build']");
    },
    moves: ["pulse"],
    reduced: "moves",
  },
  {
    element: "the save toggle's cross-fade",
    open: (s) => screen(s, { route: "/champion/ahri" }),
    async look(page) {
      const toggle = page.locator("[data-save-setup]:not([disabled])");
      await toggle.waitFor();
      await mark(page);
      await toggle.click();
      await page.waitForSelector("[data-save-setup][aria-pressed=true]");
      return motionsOn(page, "[data-save-setup]");
    },
    moves: ["enter"],
    reduced: "still",
  },
  {
    element: "the import button's spinner",
    open: (s) => screen(s, { route: "/champion/ahri", double: { connected: true }, hang: ["lcu_apply_rune_page"] }),
    async look(page) {
      const button = page.locator("[data-import-button]:not([disabled])");
      await button.waitFor();
      await button.click();
      await page.waitForSelector("[data-import-button=pending]");
      return motionsOn(page, "[data-import-button=pending]");
    },
    moves: ["spin"],
    reduced: "moves",
  },
  {
    element: "a tooltip's entrance",
    open: (s) => screen(s, { route: "/champion/ahri" }),
    async look(page) {
      const toggle = page.locator("[data-save-setup]:not([disabled])");
      await toggle.waitFor();
      await mark(page);
      await toggle.hover();
      await page.waitForSelector("[data-radix-popper-content-wrapper]");
      return motionsOn(page, "[data-radix-popper-content-wrapper]");
    },
    moves: ["enter"],
    reduced: "moves",
  },
  {
    element: "the search box's spinner",
    open: (s) => screen(s, { hang: ["api_find_summoner"] }),
    async look(page) {
      const field = page.getByPlaceholder("Search champion or player...");
      await field.fill("Faker#KR1");
      await field.press("Escape");
      await field.press("Enter");
      await page.waitForSelector("[data-searching]");
      return motionsOn(page, "[data-searching]");
    },
    moves: ["spin"],
    reduced: "moves",
  },
  {
    element: "a toast's spinner (the update's download)",
    open: (s) =>
      screen(s, { clock: true, double: { values: { "plugin:updater|check": availableUpdate } }, hang: ["plugin:updater|download_and_install"] }),
    async look(page) {
      await page.waitForFunction(() => document.documentElement.dataset.lcuConnected !== undefined);
      await page.clock.runFor(3000);
      await page.getByRole("button", { name: "Install & restart" }).click();
      const toast = "[data-sonner-toast][data-type=loading]";
      await page.waitForSelector(toast);
      return motionsOn(page, `${toast} [data-icon]`);
    },
    moves: ["spin"],
    reduced: "moves",
  },
  {
    element: "champion select's build placeholders pulse",
    open: (s) => screen(s, { double: draft("lock-in"), hang: ["lolalytics_get_champion"] }),
    async look(page) {
      await page.getByRole("status", { name: "Loading champion build" }).waitFor();
      return motionsOn(page, "[data-screen=ChampSelectPage] [role=status][aria-label^='Loading champion']");
    },
    moves: ["pulse"],
    reduced: "moves",
  },
  {
    element: "the draft panels' placeholder pulses",
    open: (s) => screen(s, { double: draft("pick 4"), hang: ["lolalytics_get_tierlist"] }),
    async look(page) {
      await page.getByRole("status", { name: "Loading pick suggestions" }).waitFor();
      return motionsOn(page, "[role=status][aria-label='Loading pick suggestions']");
    },
    moves: ["pulse"],
    reduced: "moves",
  },
  {
    element: "the draft panels' spinner (suggestions updating)",
    open: (s) => screen(s, { double: draft("pick 1") }),
    async look(page) {
      await page.locator("[data-suggestion]").first().waitFor();
      await hangNow(page, STATS);
      await push(page, "pick 2-3");
      const spinner = page.getByRole("status", { name: "Updating draft recommendations" });
      await spinner.waitFor();
      return motionsOn(page, "[role=status][aria-label='Updating draft recommendations']");
    },
    moves: ["spin"],
    reduced: "still",
  },
  {
    element: "the hovered suggestion's pulse",
    open: (s) => screen(s, { double: draft("pick 4"), hang: ["lcu_hover_champion"] }),
    async look(page) {
      const tile = page.locator('[data-suggestion="61"]');
      await tile.getByText("64 score").waitFor();
      await tile.click();
      await page.waitForSelector("[data-suggestion][aria-busy=true]");
      return motionsOn(page, "[data-suggestion][aria-busy=true]");
    },
    moves: ["pulse"],
    reduced: "still",
  },
  {
    element: "a disclosure (pick suggestions collapsing)",
    open: (s) => screen(s, { double: draft("pick 4") }),
    async look(page) {
      await page.locator("[data-suggestion]").first().waitFor();
      await mark(page);
      await page.getByRole("button", { name: "Pick suggestions", exact: true }).click();
      await page.waitForSelector("[data-collapsible=closed]");
      // What the disclosure itself does, not the content it hides.
      return (await motionsOn(page, "[data-collapsible]")).filter((m) => m.startsWith("transition"));
    },
    moves: ["transition grid-template-rows", "transition opacity", "transition rotate"],
    reduced: "still",
  },
  {
    element: "a new pick's icon and the damage bars (the enemy team's next picks)",
    open: (s) => screen(s, { double: draft("pick 2-3") }),
    async look(page) {
      const enemies = page.getByRole("region", { name: "Enemy team" });
      await enemies.getByText("2/5 picks").waitFor();
      const magic = () => enemies.locator("[data-damage=magic]").evaluate((b) => (b as HTMLElement).style.width);
      await expect.poll(magic, { timeout: WAIT_LIMIT }).not.toBe("");
      const before = await magic();
      await mark(page);
      await push(page, "pick 6-7");
      await enemies.getByText("4/5 picks").waitFor();
      await expect.poll(magic, { timeout: WAIT_LIMIT }).not.toBe(before);
      return motionsOn(page, 'section[aria-label="Enemy team"]');
    },
    moves: ["scripted", "transition width"],
    reduced: "still",
  },
];

describe("motion under both settings", () => {
  const cases = table.flatMap((row) => (["no-preference", "reduce"] as const).map((setting) => [row.element, setting, row] as const));
  it.each(cases)("%s, with %s", async (_element, setting, row) => {
    const { context, page, errors } = await row.open(setting);
    const seen = await row.look(page);
    expect(seen).toEqual(setting === "reduce" && row.reduced === "still" ? stood(row.moves) : row.moves);
    await context.close();
    expect(errors).toEqual([]);
  });
});

/**
 * Two frames drawn: a motion box learns its content's size from a resize
 * observer, which runs with the next frame, so a change it must hold or move
 * from is seen only then.
 */
const framesDrawn = (page: Page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

describe("the motion components", () => {
  it("keep-height holds the box while the content shrinks, and lets it shrink once cleared", async () => {
    const { context, page, errors } = await components("reduce");
    const set = (patch: Partial<ControlsState>) => page.evaluate((p) => window.__controls.set(p), patch);
    const height = () => page.$eval("[data-box-frame] > div", (d) => Math.round(d.getBoundingClientRect().height));
    const drawn = () => framesDrawn(page);
    await set({ lines: 6 });
    await drawn();
    const tall = await height();
    await set({ keepHeight: true, lines: 1 });
    await drawn();
    expect(await height()).toBe(tall);
    await set({ lines: 2 });
    await drawn();
    expect(await height()).toBe(tall);
    await set({ keepHeight: false });
    await page.waitForFunction((t) => document.querySelector("[data-box-frame] > div")!.getBoundingClientRect().height < t, tall);
    expect(await height()).toBe(await page.$eval("[data-box-content]", (d) => Math.round(d.parentElement!.getBoundingClientRect().height)));
    await context.close();
    expect(errors).toEqual([]);
  });

  it("a held height shrinks with a motion when keep-height is cleared", async () => {
    const { context, page, errors } = await components("no-preference");
    const set = (patch: Partial<ControlsState>) => page.evaluate((p) => window.__controls.set(p), patch);
    await set({ lines: 6 });
    await framesDrawn(page);
    await finishMotions(page);
    await set({ keepHeight: true, lines: 1 });
    await framesDrawn(page);
    await finishMotions(page);
    expect(await motionsAfter(page, { keepHeight: false })).toEqual(["height"]);
    await context.close();
    expect(errors).toEqual([]);
  });

  // Hidden, the box measures 0 by 0: it neither moves from nor to nothing,
  // and shown again it has its content's height at once.
  it.each([
    ["a box", {}],
    ["a keyed box", { heightKey: "k1" }],
    ["a held box", { keepHeight: true }],
  ] as const)("%s hidden and shown again takes its content's height without a motion", async (_name, mode) => {
    const { context, page, errors } = await components("no-preference");
    const height = () => page.$eval("[data-box-frame] > div", (d) => Math.round(d.getBoundingClientRect().height));
    const content = () => page.$eval("[data-box-content]", (d) => Math.round(d.parentElement!.getBoundingClientRect().height));
    await page.evaluate((m) => window.__controls.set({ lines: 3, ...m }), mode);
    await framesDrawn(page);
    await finishMotions(page);
    const seen = {
      hide: await motionsAfter(page, { hidden: true }),
      whileHidden: await motionsAfter(page, { lines: 5, heightKey: "heightKey" in mode ? "k2" : undefined }),
      show: await motionsAfter(page, { hidden: false }),
    };
    expect(seen).toEqual({ hide: [], whileHidden: [], show: [] });
    expect(await height()).toBe(await content());
    await context.close();
    expect(errors).toEqual([]);
  });

  it("a keyed box moves only when its key changes", async () => {
    const { context, page, errors } = await components("no-preference");
    await page.evaluate(() => window.__controls.set({ heightKey: "k1" }));
    const height = () => page.$eval("[data-box-frame] > div", (d) => Math.round(d.getBoundingClientRect().height));
    const first = await height();
    // The content grows: the fixed height follows without a motion.
    expect(await motionsAfter(page, { lines: 4 })).toEqual([]);
    expect(await height()).toBeGreaterThan(first);
    expect(await motionsAfter(page, { lines: 1, heightKey: "k2" })).toEqual(["height"]);
    await context.close();
    expect(errors).toEqual([]);
  });
});

// Every size read from the motion box and the fitted text, and whether it
// came from a size observer's report or a frame callback (the layout that
// frame makes anyway) or from anywhere else, such as a commit's layout
// effects, where it makes the engine lay the page out there and then.
const sizeReads = `(() => {
  const reads = [];
  window.__sizeReads = reads;
  let inFrame = 0;
  const within = (f) => function (...args) { inFrame++; try { return f.apply(this, args); } finally { inFrame--; } };
  const RO = window.ResizeObserver;
  window.ResizeObserver = class extends RO { constructor(cb) { super(within(cb)); } };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf(within(cb));
  const watched = (el) => el instanceof Element && el.closest("[data-box-frame], [data-fit-frame]") !== null;
  const note = (el, name) => { if (watched(el)) reads.push({ name, inFrame: inFrame > 0 }); };
  for (const name of ["getBoundingClientRect", "getClientRects"]) {
    const f = Element.prototype[name];
    Element.prototype[name] = function (...args) { note(this, name); return f.apply(this, args); };
  }
  for (const [proto, names] of [[Element.prototype, ["clientWidth", "clientHeight", "scrollWidth", "scrollHeight"]], [HTMLElement.prototype, ["offsetWidth", "offsetHeight", "offsetTop", "offsetLeft"]]]) {
    for (const name of names) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      Object.defineProperty(proto, name, { ...d, get() { note(this, name); return d.get.call(this); } });
    }
  }
  const cs = window.getComputedStyle;
  window.getComputedStyle = function (el, ...rest) { note(el, "getComputedStyle"); return cs.call(this, el, ...rest); };
})();`;

describe("sizes read while committing", () => {
  it("the motion box and the fitted text read no size in a commit, and still hold, move and fit", async () => {
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 }, reducedMotion: "no-preference" });
    context.setDefaultTimeout(WAIT_LIMIT);
    await context.addInitScript({ content: recorder + sizeReads });
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(`${sources.origin}/test/pages/controls/page.html`);
    await page.waitForSelector("[data-fit-text]");
    const set = (patch: Partial<ControlsState>) => page.evaluate((p) => window.__controls.set(p), patch);
    // Read in a frame callback, so that the test's own reads are not counted.
    const fit = () =>
      page.$eval(
        "[data-fit-text]",
        (p) =>
          new Promise<{ size: number; fits: boolean }>((resolve) =>
            requestAnimationFrame(() => resolve({ size: parseFloat((p as HTMLElement).style.fontSize), fits: p.scrollWidth <= p.parentElement!.clientWidth })),
          ),
      );
    const MEDIUM = "Hide on bush and every friend of his#KR1";
    const LONG = `${MEDIUM} ${MEDIUM} ${MEDIUM}`;
    const steps: [string, Partial<ControlsState>][] = [
      ["grows", { lines: 5 }],
      ["held", { keepHeight: true, lines: 1 }],
      ["released", { keepHeight: false }],
      ["keyed", { heightKey: "k1" }],
      ["follows", { lines: 3 }],
      ["moves", { lines: 1, heightKey: "k2" }],
      ["medium", { fitText: MEDIUM }],
      ["narrower", { fitWidth: 200 }],
      ["long", { fitText: LONG }],
      ["short", { fitText: "Faker" }],
    ];
    await framesDrawn(page);
    const seen: Record<string, { size: number; fits: boolean }> = { start: await fit() };
    for (const [name, patch] of steps) {
      await set(patch);
      // A width reported by the observer is fitted in its report; wait for it.
      if (name === "narrower") await page.waitForFunction((s) => parseFloat(document.querySelector<HTMLElement>("[data-fit-text]")!.style.fontSize) < s, seen.medium!.size);
      await framesDrawn(page);
      seen[name] = await fit();
    }
    const reads = await page.evaluate(() => (window as unknown as { __sizeReads: { name: string; inFrame: boolean }[] }).__sizeReads);
    expect(reads.filter((r) => !r.inFrame).map((r) => r.name)).toEqual([]);
    // The motions still ran: the box grew, and moved with its key.
    const heights = await page.evaluate(() =>
      (window as unknown as { __motions: Motion[] }).__motions.filter((m) => m.name === "scripted" && m.target.contains(document.querySelector("[data-box-content]"))).length,
    );
    expect(heights).toBeGreaterThanOrEqual(3);
    expect(seen.start).toEqual({ size: 18, fits: true });
    expect(seen.medium!.size).toBeGreaterThan(12);
    expect(seen.medium!.size).toBeLessThan(18);
    expect(seen.narrower!.size).toBeLessThan(seen.medium!.size);
    // Below the least size the text overflows rather than wraps.
    expect(seen.long).toEqual({ size: 12, fits: false });
    expect(seen.short).toEqual({ size: 18, fits: true });
    await context.close();
    expect(errors).toEqual([]);
  });
});
