// The window frame in Chromium on the bridge's double, with 170 champions and
// 8 recent searches: the search and its answers, history and refresh, the
// game status badge, the account switcher, the navigation's background, the
// drag marker, the keyboard and stillness under reduced motion. No request
// may leave the page's origin.
import { readFileSync } from "node:fs";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DoubleOptions } from "../test/double/double";
import { currentSummoner, foundSummoner, idleSnapshot } from "../test/double/fixtures";
import { AnalyticsRelay, calls, openPage, servePage, startRelayedPage, waitForCalls, type OpenOptions } from "./support";
import { pauseClock } from "./waits";

const data = JSON.parse(readFileSync(new URL("./data/frame.json", import.meta.url), "utf8")) as {
  champions: { id: number; name: string; slug: string }[];
  recentSearches: { gameName: string; tagLine: string; region: string; profileIconId: number; timestamp: number }[];
};

let setup: Awaited<ReturnType<typeof startRelayedPage>>;
let browser: Browser;
let relay: AnalyticsRelay;
let server: Awaited<ReturnType<typeof servePage>>;
const projectKey = "phc_" + "frameTestKey0123456789".repeat(3).slice(0, 44);

beforeAll(async () => {
  setup = await startRelayedPage();
  ({ browser, relay, server } = setup);
});

afterAll(() => setup?.close());

interface FrameOptions extends Omit<OpenOptions, "double"> {
  double?: DoubleOptions;
  /** Analytics on, against the simulated relay. */
  analytics?: boolean;
}

const FIELD = "[data-title-bar] input[role=combobox]";
const LIST = "#player-search-listbox";

/** The page on the double with the 170 champions and the 8 recents, and a check that nothing left the origin. */
async function frame(options: FrameOptions = {}) {
  const d = options.double ?? {};
  const double: DoubleOptions = {
    ...d,
    values: { lolalytics_list_champions: data.champions, ...d.values },
    files: { "settings.json": { recentSearches: data.recentSearches }, ...d.files },
    analytics: options.analytics ? { host: relay.url, projectKey } : null,
  };
  // Still unless a case is about motion: no look waits for a transition or a popover to finish.
  const reducedMotion = options.reducedMotion ?? "reduce";
  const { context, page } = await openPage(browser, server.url, { ...options, reducedMotion, double });
  const outside: string[] = [];
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("request", (r) => {
    const url = r.url();
    const allowed = [server.url, "data:", "blob:", "asset://localhost/", ...(options.analytics ? [relay.url] : [])];
    if (!allowed.some((a) => url.startsWith(a))) outside.push(url);
  });
  await page.waitForSelector(FIELD);
  await page.waitForFunction(() => window.__qmTest?.canNavigate());
  await waitForCalls(page, (c) => c.some((x) => x.cmd === "lolalytics_list_champions"));
  return {
    page,
    async close() {
      await context.close();
      expect(outside).toEqual([]);
      expect(errors).toEqual([]);
    },
  };
}

const path = (page: Page) => page.evaluate(() => window.__qmTest!.path() as unknown as string);
const optionTexts = (page: Page) =>
  page.$$eval(`${LIST} [role=option]`, (os) => os.map((o) => (o.textContent ?? "").replace(/\s+/g, " ").trim()));
const recentFile = (page: Page) =>
  page.evaluate(() => (window.__double!.file("settings.json") as { recentSearches?: unknown[] } | undefined)?.recentSearches);

/** Makes 3000 px of room below the route area, and scrolls the content area to `top`. */
const scrolledWithRoom = (page: Page, top: number) =>
  page.evaluate((t) => {
    const filler = document.createElement("div");
    filler.style.height = "3000px";
    document.querySelector("main")!.append(filler);
    document.querySelector("[data-scroll-root]")!.scrollTop = t;
  }, top);

/** Types into the search field and waits until the list shows what the text offers. */
async function typeSearch(page: Page, text: string) {
  await page.click(FIELD);
  await page.fill(FIELD, text);
  await page.waitForFunction(
    ([sel, t]) => (document.querySelector(sel) as HTMLInputElement).value === t,
    [FIELD, text] as const,
  );
}

describe("the search", () => {
  it("searches the Riot ID trimmed, then routes and remembers the player as the service spells it", async () => {
    const f = await frame();
    await typeSearch(f.page, "  hide on bush #  kr1 ");
    await f.page.keyboard.press("Enter");
    await f.page.waitForFunction(() => window.__qmTest!.path().startsWith("/summoner-profile/"));
    const call = (await calls(f.page)).find((c) => c.cmd === "api_find_summoner")!;
    expect(call.args).toEqual({ gameName: "hide on bush", tagLine: "kr1" });
    expect(await path(f.page)).toBe("/summoner-profile/KR/Hide%20on%20bush/KR1");
    await f.page.waitForFunction(() => {
      const r = (window.__double!.file("settings.json") as { recentSearches?: { gameName: string }[] })?.recentSearches;
      return r?.[0]?.gameName === "Hide on bush";
    });
    const recents = (await recentFile(f.page)) as (typeof data.recentSearches)[number][];
    expect(recents[0]).toMatchObject({ gameName: "Hide on bush", tagLine: "KR1", region: "KR", profileIconId: 6 });
    // The same player in the stored list (another letter case) is not kept twice.
    expect(recents.filter((r) => r.gameName.toLowerCase() === "hide on bush")).toHaveLength(1);
    expect(recents).toHaveLength(8);
    expect(await f.page.inputValue(FIELD)).toBe("");
    expect(await f.page.isVisible(LIST)).toBe(false);
    await f.close();
  });

  it.each<[string, DoubleOptions, string]>([
    ["a not-found text", { failures: { api_find_summoner: "Summoner not found on any region" } }, "Summoner not found on any region"],
    ["a text without it", { failures: { api_find_summoner: "rate limited — try again shortly" } }, "rate limited — try again shortly"],
    ["a relay failure", { failures: { api_find_summoner: "proxy upstream error (502): bad gateway" } }, "proxy upstream error (502): bad gateway"],
    ["an answer that names no player", { values: { api_find_summoner: { gameName: "Nobody" } } }, "Player not found"],
  ])("shows %s under the player option until the text changes", async (_name, double, text) => {
    const f = await frame({ double });
    await typeSearch(f.page, "Nobody#404");
    await f.page.keyboard.press("Enter");
    await f.page.waitForSelector(`${LIST} [role=alert]`);
    expect(await f.page.textContent(`${LIST} [role=alert]`)).toBe(text);
    expect(await f.page.isVisible(LIST)).toBe(true);
    expect(await path(f.page)).toBe("/");
    expect(await f.page.locator("[data-searching]").count()).toBe(0);
    await f.page.keyboard.type("x");
    await f.page.waitForSelector(`${LIST} [role=alert]`, { state: "detached" });
    await f.close();
  });

  it("offers champions for a short text and chooses the first on Enter; a text without # only keeps the focus", async () => {
    const f = await frame({ double: { files: { "settings.json": {} } } });
    await typeSearch(f.page, "zzz");
    expect(await optionTexts(f.page)).toEqual(["zzz — type #TAG to search"]);
    await f.page.keyboard.press("Enter");
    expect(await f.page.evaluate(() => document.activeElement?.getAttribute("role"))).toBe("combobox");
    expect((await calls(f.page)).some((c) => c.cmd === "api_find_summoner")).toBe(false);

    await typeSearch(f.page, "ah");
    await f.page.waitForFunction((sel) => document.querySelectorAll(`${sel} [role=option]`).length > 1, LIST);
    const twoLetters = data.champions.filter((c) => c.name.toLowerCase().includes("ah")).slice(0, 5);
    expect(twoLetters.length).toBeGreaterThan(1);
    expect(await optionTexts(f.page)).toEqual([...twoLetters.map((c) => c.name), "ah — type #TAG to search"]);
    await f.page.keyboard.press("Enter");
    await f.page.waitForFunction((p) => window.__qmTest!.path() === p, `/champion/${twoLetters[0].slug}`);
    expect(await f.page.inputValue(FIELD)).toBe("");
    await f.close();
  });

  it("names its active option; the arrows stop at both ends", async () => {
    const f = await frame();
    await typeSearch(f.page, "a");
    const active = () =>
      f.page.evaluate((sel) => {
        const field = document.querySelector(sel)!;
        const id = field.getAttribute("aria-activedescendant");
        const el = id ? document.getElementById(id) : null;
        const selected = [...document.querySelectorAll("[role=option][aria-selected=true]")];
        return { text: el?.textContent?.trim() ?? null, only: selected.length === 1 && selected[0] === el };
      }, FIELD);
    const texts = await optionTexts(f.page);
    expect(await active()).toEqual({ text: texts[0], only: true });
    await f.page.keyboard.press("ArrowUp");
    expect(await active()).toEqual({ text: texts[0], only: true });
    for (let i = 0; i < texts.length + 2; i++) await f.page.keyboard.press("ArrowDown");
    expect(await active()).toEqual({ text: texts[texts.length - 1], only: true });
    await f.page.keyboard.press("ArrowUp");
    expect(await active()).toEqual({ text: texts[texts.length - 2], only: true });
    await f.close();
  });

  it("with the list closed, Enter searches a valid text", async () => {
    const f = await frame();
    await typeSearch(f.page, "Hide on bush#KR1");
    // A press outside that leaves the focus in the field (the shell keeps it on the bar).
    await f.page.evaluate(() => document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    await f.page.waitForSelector(LIST, { state: "hidden" });
    await f.page.keyboard.press("Enter");
    await waitForCalls(f.page, (c) => c.some((x) => x.cmd === "api_find_summoner"));
    await f.page.waitForFunction(() => window.__qmTest!.path().startsWith("/summoner-profile/KR/"));
    await f.close();
  });

  it("a recent opens its player and moves to the top, stamped with the time of the choice; its cross removes it without opening it", async () => {
    // The page's clock, to be held at a known time for the choice.
    const f = await frame({ clock: true });
    await f.page.click(FIELD);
    await f.page.waitForSelector(LIST, { state: "visible" });
    expect((await optionTexts(f.page)).length).toBe(8);
    const row = (i: number) => f.page.locator(`${LIST} [role=option]`).nth(i);
    await row(2).hover();
    await row(2).locator("button").click();
    await f.page.waitForFunction((sel) => document.querySelectorAll(`${sel} [role=option]`).length === 7, LIST);
    expect(await path(f.page)).toBe("/");
    await f.page.waitForFunction(() => (window.__double!.file("settings.json") as { recentSearches: unknown[] }).recentSearches.length === 7);
    expect(((await recentFile(f.page)) as { gameName: string }[]).map((r) => r.gameName)).not.toContain("Agurin");

    // Held still for the choice, wherever the page's life has got to.
    const chosenAt = await pauseClock(f.page);
    await row(3).click(); // Doublelift, now fourth
    await f.page.waitForFunction(() => window.__qmTest!.path() === "/summoner-profile/NA1/Doublelift/NA1");
    await f.page.clock.resume();
    await f.page.waitForFunction(
      () => (window.__double!.file("settings.json") as { recentSearches: { gameName: string }[] }).recentSearches[0].gameName === "Doublelift",
    );
    const top = ((await recentFile(f.page)) as { gameName: string; timestamp: number; profileIconId: number }[])[0];
    expect(top.timestamp).toBe(chosenAt);
    expect(top.profileIconId).toBe(3478);
    // No search was made: a recent opens its stored player.
    expect((await calls(f.page)).some((c) => c.cmd === "api_find_summoner")).toBe(false);
    await f.close();
  });

  // The slow search answers only when the test says; by then another search
  // or a choice has superseded it.
  it.each([
    ["a later search", "answers", "search"],
    ["a later search", "fails", "search"],
    ["a champion chosen", "answers", "champion"],
    ["a recent chosen", "fails", "recent"],
  ])("an answer superseded by %s (the first search then %s) neither routes, nor records, nor shows an error", async (_name, outcome, later) => {
    const bolt = data.recentSearches.find((r) => r.gameName === "Bolt")!;
    const f = await frame({ double: { files: { "settings.json": { recentSearches: [bolt] } } } });
    await f.page.evaluate(
      ([found, fails]) => {
        const w = window as unknown as { __release?: () => void; __slowIds: number[]; __replies: number[] };
        w.__slowIds = [];
        w.__replies = [];
        document.addEventListener("quillmere:invoke", (e) => {
          const m = JSON.parse((e as CustomEvent).detail);
          if (m.cmd === "api_find_summoner" && m.args.gameName === "Slow") w.__slowIds.push(m.id);
        });
        document.addEventListener("quillmere:reply", (e) => w.__replies.push(JSON.parse((e as CustomEvent).detail).id));
        window.__double!.setHandler("api_find_summoner", ((args: { gameName: string; tagLine: string }) => {
          if (args.gameName !== "Slow") return { ...found, gameName: args.gameName, tagLine: args.tagLine, region: "EUW1" };
          return new Promise((resolve, reject) => {
            w.__release = () => (fails ? reject("Summoner not found on any region") : resolve({ ...found, gameName: "Slow", region: "KR" }));
          });
        }) as never);
      },
      [foundSummoner, outcome === "fails"] as const,
    );
    await typeSearch(f.page, "Slow#1");
    await f.page.keyboard.press("Enter");
    await f.page.waitForSelector("[data-searching]");

    let expected: string;
    if (later === "search") {
      await typeSearch(f.page, "Fast#2");
      await f.page.keyboard.press("Enter");
      expected = "/summoner-profile/EUW1/Fast/2";
    } else if (later === "champion") {
      await typeSearch(f.page, "Ahri");
      await f.page.locator(`${LIST} [role=option]`, { hasText: /^Ahri$/ }).click();
      expected = "/champion/ahri";
    } else {
      // An empty text lists the recents.
      await typeSearch(f.page, "");
      await f.page.locator(`${LIST} [role=option]`, { hasText: "Bolt" }).click();
      expected = "/summoner-profile/BR1/Bolt/BR1";
    }
    await f.page.waitForFunction((p) => window.__qmTest!.path() === p, expected);
    await f.page.waitForSelector("[data-searching]", { state: "detached" });

    const callsBefore = (await calls(f.page)).length;
    await f.page.evaluate(() => (window as unknown as { __release: () => void }).__release());
    // The answers have been handed over. The page handles one in promise
    // steps of the same task, so whatever it starts (a navigation, a store
    // write) has started by the time this wait sees the replies.
    await f.page.waitForFunction(() => {
      const w = window as unknown as { __slowIds: number[]; __replies: number[] };
      return w.__slowIds.every((id) => w.__replies.includes(id));
    });
    const writes = (await calls(f.page)).slice(callsBefore).filter((c) => c.cmd === "plugin:store|set");
    expect(writes.filter((c) => JSON.stringify(c.args).includes('"Slow"'))).toEqual([]);
    // Back goes from the later choice's route to the home page it came
    // from; from a route the answer had pushed, it would go to the choice's.
    await f.page.click("[data-history-nav] button[aria-label=Back]");
    await f.page.waitForFunction((p) => window.__qmTest!.path() !== p, expected);
    expect(await path(f.page)).toBe("/");
    const names = (((await recentFile(f.page)) ?? []) as { gameName: string }[]).map((r) => r.gameName);
    expect(names).not.toContain("Slow");
    expect(await f.page.locator("[role=alert]").count()).toBe(0);
    expect(await f.page.locator("[data-searching]").count()).toBe(0);
    await f.close();
  });

  it("sends its events: opened once per opening, the choices, and not-found only for texts that say so", async () => {
    await relay.clear();
    const f = await frame({ analytics: true });
    await f.page.waitForFunction(() => window.__qmTest?.analyticsDone());
    await typeSearch(f.page, "ahr");
    await f.page.keyboard.type("i");
    await f.page.locator(`${LIST} [role=option]`, { hasText: /^Ahri$/ }).click();
    await f.page.waitForFunction(() => window.__qmTest!.path() === "/champion/ahri");

    await f.page.evaluate(() => window.__double!.fail("api_find_summoner", "rate limited — try again shortly", 1));
    // Not among the recents: the player option is the first.
    await typeSearch(f.page, "Nobody#EUW");
    await f.page.keyboard.press("Enter");
    await f.page.waitForSelector(`${LIST} [role=alert]`);
    await f.page.evaluate(() => window.__double!.fail("api_find_summoner", "Player Nobody#EUW not found", 1));
    await f.page.keyboard.press("Enter");
    await f.page.waitForFunction(() => document.querySelector("[role=alert]")?.textContent?.includes("not found"));
    await f.page.keyboard.press("Enter");
    await f.page.waitForFunction(() => window.__qmTest!.path().startsWith("/summoner-profile/KR/"));

    const searchEvents = (await relay.waitForEvents((e) => e.some((x) => x.event === "search.player_selected"))).filter((e) =>
      e.event.startsWith("search."),
    );
    expect(searchEvents.map((e) => [e.event, e.properties.slug ?? e.properties.region ?? null])).toEqual([
      ["search.opened", null],
      ["search.champion_selected", "ahri"],
      ["search.opened", null],
      ["search.player_not_found", null],
      ["search.player_selected", "KR"],
    ]);
    await f.close();
  });
});

describe("history and refresh", () => {
  it("tracks back and forward; refresh fetches again but keeps the title bar, its history and the search text", async () => {
    // The page's clock, to be held still at a known time for the refresh.
    const f = await frame({ clock: true, double: { connected: true } });
    const button = (label: string) => f.page.locator(`[data-history-nav] button[aria-label="${label}"]`);
    const enabled = async () => [await button("Back").isEnabled(), await button("Forward").isEnabled()];
    expect(await enabled()).toEqual([false, false]);

    await f.page.click("nav >> text=Tier List");
    await f.page.waitForSelector("[data-screen=TierListPage]");
    await f.page.click("nav a[aria-label=Settings]");
    await f.page.waitForSelector("[data-screen=SettingsPage]");
    await button("Back").click();
    await f.page.waitForSelector("[data-screen=TierListPage]");
    expect(await enabled()).toEqual([true, true]);
    await typeSearch(f.page, "Ahri");
    await f.page.locator(`${LIST} [role=option]`, { hasText: /^Ahri$/ }).click();
    await f.page.waitForSelector("[data-screen=ChampionPage]");
    expect(await enabled()).toEqual([true, false]);

    await waitForCalls(f.page, (c) => c.some((x) => x.cmd === "lcu_get_current_summoner"));
    // Still from here on: both answers are fresh (for 5 minutes and an
    // hour), and the current summoner's 15 s refetch cannot come between;
    // only the refresh fetches them again.
    await pauseClock(f.page);
    await f.page.fill(FIELD, "kept text");
    await f.page.evaluate(() => {
      const w = window as unknown as { __bar: Element | null; __screen: Element | null };
      w.__bar = document.querySelector("[data-title-bar]");
      w.__screen = document.querySelector("[data-screen]");
    });
    const count = async (cmd: string) => (await calls(f.page)).filter((c) => c.cmd === cmd).length;
    const before = { list: await count("lolalytics_list_champions"), summoner: await count("lcu_get_current_summoner") };
    await button("Refresh").click();
    await waitForCalls(f.page, (c) => c.filter((x) => x.cmd === "lolalytics_list_champions").length > before.list);
    await waitForCalls(f.page, (c) => c.filter((x) => x.cmd === "lcu_get_current_summoner").length > before.summoner);
    await f.page.clock.resume();
    await f.page.waitForSelector("[data-screen=ChampionPage]");
    const kept = await f.page.evaluate(() => {
      const w = window as unknown as { __bar: Element | null; __screen: Element | null };
      return { bar: w.__bar === document.querySelector("[data-title-bar]"), screen: w.__screen === document.querySelector("[data-screen]") };
    });
    expect(kept).toEqual({ bar: true, screen: false });
    expect(await f.page.inputValue(FIELD)).toBe("kept text");
    expect(await path(f.page)).toBe("/champion/ahri");
    expect(await enabled()).toEqual([true, false]);
    await f.close();
  });
});

describe("where a screen starts", () => {
  const scrollTop = (page: Page) => page.evaluate(() => document.querySelector("[data-scroll-root]")!.scrollTop);
  it.each<[string, string, string, string, (page: Page) => Promise<unknown>]>([
    ["the Tier List link on a scrolled settings page", "/settings", "SettingsPage", "TierListPage", (page) => page.click("nav >> text=Tier List")],
    ["a champion chosen in the search on a scrolled tier list", "/tierlist", "TierListPage", "ChampionPage", async (page) => {
      await typeSearch(page, "Ahri");
      await page.locator(`${LIST} [role=option]`, { hasText: /^Ahri$/ }).click();
    }],
  ])("%s opens its screen at the top; back returns to where the area stands", async (_case, from, fromScreen, screen, go) => {
    const f = await frame();
    await f.page.evaluate((p) => window.__qmTest!.navigate(p), from);
    // The screen it starts from, drawn: its own entry has put the area at the
    // top already, so the scroll below is not undone by it.
    await f.page.waitForSelector(`[data-screen=${fromScreen}]`);
    // Room to scroll on every screen, below the route area.
    await scrolledWithRoom(f.page, 900);
    await f.page.waitForSelector("nav[data-scrolled=true]");
    await go(f.page);
    await f.page.waitForSelector(`[data-screen=${screen}]`);
    expect(await scrollTop(f.page)).toBe(0);
    // Back and forward are no entry by a link: the area is left as it stands.
    await f.page.evaluate(() => (document.querySelector("[data-scroll-root]")!.scrollTop = 500));
    await f.page.locator('[data-history-nav] button[aria-label="Back"]').click();
    await f.page.waitForFunction((p) => window.__qmTest!.path() === p, from);
    expect(await scrollTop(f.page)).toBe(500);
    await f.close();
  });
});

describe("the game status badge", () => {
  it("follows the pushed snapshots", async () => {
    const f = await frame();
    await f.page.waitForFunction(() => window.__double!.listening("champ-select:update"));
    const badge = () =>
      f.page.evaluate(() => {
        const b = document.querySelector("[data-game-status]")!;
        return { text: b.textContent, link: b.getAttribute("href"), name: b.getAttribute("aria-label") };
      });
    for (const [phase, text, linked] of [
      ["ChampSelect", "Champ Select", true],
      ["GameStart", "Loading", true],
      ["InProgress", "In Game", true],
      ["Reconnect", "Reconnecting", true],
      ["EndOfGame", "Not in game", false],
      ["None", "Not in game", false],
    ] as const) {
      await f.page.evaluate((s) => window.__double!.emit("champ-select:update", s), { ...idleSnapshot, phase });
      await f.page.waitForFunction((t) => document.querySelector("[data-game-status]")?.textContent === t, text);
      expect(await badge()).toEqual(linked ? { text, link: "/champ-select", name: `Open ${text}` } : { text, link: null, name: null });
    }
    await f.page.evaluate((s) => window.__double!.emit("champ-select:update", s), { ...idleSnapshot, phase: "InProgress" });
    await f.page.click("[data-game-status=active]");
    await f.page.waitForFunction(() => window.__qmTest!.path() === "/champ-select");
    await f.close();
  });
});

describe("the account switcher", () => {
  const account = (puuid: string, gameName: string, region: string, lastSeenAt: number) => ({
    puuid,
    gameName,
    tagLine: "EUW",
    region,
    profileIconId: 29,
    summonerLevel: 30,
    lastSeenAt,
  });
  const first = account("a".repeat(78), "First Account", "EUW1", 2);
  const second = account("b".repeat(78), "Second Account", "NA1", 1);

  it.each([
    ["the pointer", (page: Page) => page.hover("[data-account-switcher=unknown]")],
    [
      "the keyboard",
      async (page: Page) => {
        // Tab from the top of the page until the trigger has the focus; it is among the first stops.
        for (let i = 0; i < 20; i++) {
          await page.keyboard.press("Tab");
          if (await page.evaluate(() => document.activeElement?.getAttribute("data-account-switcher") === "unknown")) return;
        }
        throw new Error("Tab never reached the Unknown Summoner hint");
      },
    ],
  ])("without a saved account says who is unknown, with the hint below, reached by %s", async (_, reach) => {
    const f = await frame();
    await f.page.waitForSelector("[data-account-switcher=unknown]");
    await reach(f.page);
    await f.page.waitForSelector("text=Log in to the League client to find your account");
    expect(await f.page.textContent("[data-account-switcher]")).toBe("Unknown Summoner");
    await f.close();
  });

  it("with one account opens its profile, muted while the client is not logged in to it", async () => {
    const f = await frame({ double: { files: { "accounts.json": { accounts: [first], currentPuuid: null } } } });
    await f.page.waitForSelector("[data-account-switcher=single]");
    expect(await f.page.getAttribute("[data-account-switcher] [data-live]", "data-live")).toBe("false");
    expect(await f.page.locator("[data-account-switcher] svg").count()).toBe(0);
    await f.page.click("[data-account-switcher=single]");
    await f.page.waitForFunction(() => window.__qmTest!.path() === "/summoner-profile/euw1/First%20Account/EUW");
    await f.page.waitForFunction((p) => (window.__double!.file("accounts.json") as { currentPuuid?: string })?.currentPuuid === p, first.puuid);
    await f.close();
  });

  it("with two lists the current one first without a cross; a cross removes, a row opens, Escape goes back to the trigger", async () => {
    const live = { ...second, puuid: currentSummoner.puuid };
    const f = await frame({
      double: {
        connected: true,
        values: { lcu_get_platform_id: "NA1", lcu_get_current_summoner: { ...currentSummoner, gameName: live.gameName, tagLine: live.tagLine, profileIconId: 29, summonerLevel: 30 } },
        files: { "accounts.json": { accounts: [first, live], currentPuuid: live.puuid } },
      },
    });
    const trigger = "[data-account-switcher=many]";
    await f.page.waitForSelector(`${trigger} [data-live=true]`);
    await f.page.click(trigger);
    await f.page.waitForSelector("[data-account-row]");
    const rows = () =>
      f.page.$$eval("[data-account-row]", (rs) =>
        rs.map((r) => ({ name: r.querySelector("button")!.textContent, current: r.hasAttribute("data-current"), cross: r.querySelector("button[aria-label^=Remove]")?.getAttribute("aria-label") ?? null })),
      );
    expect(await rows()).toEqual([
      { name: "Second Account#EUWNA", current: true, cross: null },
      { name: "First Account#EUWEUW", current: false, cross: "Remove First Account#EUW" },
    ]);
    expect(await f.page.getAttribute(trigger, "data-state")).toBe("open");

    await f.page.keyboard.press("Escape");
    await f.page.waitForSelector("[data-account-row]", { state: "detached" });
    // The focus goes back once the popover has gone, in a task of its own.
    await f.page.waitForFunction((t) => document.activeElement === document.querySelector(t), trigger);

    await f.page.click(trigger);
    await f.page.click("button[aria-label='Remove First Account#EUW']");
    // One account left: no popover any more; the chip opens the profile.
    await f.page.waitForSelector("[data-account-switcher=single]");
    expect(await f.page.locator("[data-account-row]").count()).toBe(0);
    // The home page went on to the current account's profile at start.
    expect(await path(f.page)).toBe("/summoner-profile/na1/Second%20Account/EUW");
    await f.page.waitForFunction(() => (window.__double!.file("accounts.json") as { accounts: unknown[] })?.accounts.length === 1);
    await f.page.click("[data-account-switcher=single]");
    await f.page.waitForFunction(() => window.__qmTest!.path() === "/summoner-profile/na1/Second%20Account/EUW");
    await f.close();
  });

  it("choosing a row makes it current, closes the popover and opens its profile", async () => {
    const f = await frame({ double: { files: { "accounts.json": { accounts: [first, second], currentPuuid: second.puuid } } } });
    await f.page.click("[data-account-switcher=many]");
    await f.page.click(`[data-account-row="${first.puuid}"] button`);
    await f.page.waitForFunction(() => window.__qmTest!.path() === "/summoner-profile/euw1/First%20Account/EUW");
    await f.page.waitForSelector("[data-account-row]", { state: "detached" });
    await f.page.waitForFunction((p) => (window.__double!.file("accounts.json") as { currentPuuid?: string })?.currentPuuid === p, first.puuid);
    await f.close();
  });
});

describe("the frame's surfaces", () => {
  it("the navigation turns frosted once the content is scrolled, and clear again at the top", async () => {
    const f = await frame();
    const look = () =>
      f.page.evaluate(() => {
        const nav = document.querySelector("nav")!;
        const s = getComputedStyle(nav);
        return { scrolled: nav.dataset.scrolled, clear: s.backgroundColor === "rgba(0, 0, 0, 0)" && s.borderBottomColor === "rgba(0, 0, 0, 0)" };
      });
    expect(await look()).toEqual({ scrolled: "false", clear: true });
    await scrolledWithRoom(f.page, 400);
    await f.page.waitForSelector("nav[data-scrolled=true]");
    await f.page.waitForFunction(() => {
      const s = getComputedStyle(document.querySelector("nav")!);
      return s.backdropFilter.includes("blur(20px)") && s.borderBottomColor !== "rgba(0, 0, 0, 0)" && s.backgroundColor !== "rgba(0, 0, 0, 0)";
    });
    await f.page.evaluate(() => (document.querySelector("[data-scroll-root]")!.scrollTop = 0));
    await f.page.waitForSelector("nav[data-scrolled=false]");
    await f.page.waitForFunction(() => getComputedStyle(document.querySelector("nav")!).backgroundColor === "rgba(0, 0, 0, 0)");
    await f.close();
  });

  it("only the bar's own background carries the drag marker", async () => {
    const f = await frame();
    await f.page.evaluate((s) => window.__double!.emit("champ-select:update", s), { ...idleSnapshot, phase: "InProgress" });
    await f.page.waitForSelector("[data-game-status=active]");
    const points = await f.page.evaluate(() => {
      const centre = (sel: string) => {
        const r = document.querySelector(sel)!.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
      };
      const bar = document.querySelector("[data-title-bar]")!.getBoundingClientRect();
      const history = document.querySelector("[data-history-nav]")!.getBoundingClientRect();
      const search = document.querySelector("[data-search-box]")!.getBoundingClientRect();
      const controls = document.querySelector("[data-window-controls]")!.getBoundingClientRect();
      const left = document.querySelector("[data-left-group]")!.getBoundingClientRect();
      return {
        "bar, left of the history buttons": [(left.right + history.left) / 2, bar.top + bar.height / 2],
        "bar, right of the search": [(search.right + controls.left) / 2, bar.top + bar.height / 2],
        "bar, below the search": [search.left + 10, bar.bottom - 1.5],
        crest: centre("[data-title-bar] svg[aria-label=Quillmere]"),
        wordmark: centre("[data-title-bar] span[aria-label=Quillmere]"),
        badge: centre("[data-game-status]"),
        "search field": centre("[data-title-bar] input"),
        "search icon": [search.left + 14, search.top + search.height / 2],
        back: centre("button[aria-label=Back]"),
        refresh: centre("button[aria-label=Refresh]"),
        minimize: centre("button[aria-label=Minimize]"),
        maximize: centre("button[aria-label=Maximize]"),
        close: centre("button[aria-label=Close]"),
      } as Record<string, number[]>;
    });
    const marked = await f.page.evaluate(
      (ps) => Object.fromEntries(Object.entries(ps).map(([k, [x, y]]) => [k, document.elementFromPoint(x, y)?.hasAttribute("data-drag-region") ?? null])),
      points,
    );
    expect(marked).toEqual({
      "bar, left of the history buttons": true,
      "bar, right of the search": true,
      "bar, below the search": true,
      crest: false,
      wordmark: false,
      badge: false,
      "search field": false,
      "search icon": false,
      back: false,
      refresh: false,
      minimize: false,
      maximize: false,
      close: false,
    });
    await f.close();
  });

  it("the window buttons ask for the page's own window and drop a refusal", async () => {
    const f = await frame();
    await f.page.evaluate(() => window.__double!.fail("plugin:window|close", "Command plugin:window|close not allowed by ACL"));
    await f.page.focus(FIELD);
    for (const label of ["Minimize", "Maximize", "Close"]) await f.page.click(`button[aria-label=${label}]`);
    const asked = (await waitForCalls(f.page, (c) => c.some((x) => x.cmd === "plugin:window|close"))).filter((c) => c.cmd.startsWith("plugin:window|"));
    expect(asked.map((c) => [c.cmd, c.args])).toEqual([
      ["plugin:window|minimize", { label: "main" }],
      ["plugin:window|toggle_maximize", { label: "main" }],
      ["plugin:window|close", { label: "main" }],
    ]);
    // The press left the focus where it was; the refusal shows nothing.
    expect(await f.page.evaluate(() => document.activeElement?.getAttribute("role"))).toBe("combobox");
    expect(await f.page.locator("[role=alert], [data-sonner-toast]").count()).toBe(0);
    await f.close();
  });

  it.each([860, 1080])("at %i px the groups stand clear of each other; the search stays centred where there is room", async (width) => {
    const f = await frame({ viewport: { width, height: 720 } });
    // The widest badge, and the brand face in: the left group at its widest.
    await f.page.evaluate((s) => window.__double!.emit("champ-select:update", s), { ...idleSnapshot, phase: "Reconnect" });
    await f.page.waitForFunction(() => document.querySelector("[data-game-status]")?.textContent === "Reconnecting");
    await f.page.evaluate(() => document.fonts.ready);
    const edges = async () =>
      f.page.evaluate(() => {
        const r = (sel: string) => document.querySelector(sel)!.getBoundingClientRect();
        return { left: r("[data-left-group]").right, history: r("[data-history-nav]"), search: r("[data-search-box]"), controls: r("[data-window-controls]").left };
      });
    await f.page.waitForFunction(() => {
      const l = document.querySelector("[data-left-group]")!.getBoundingClientRect().right;
      return document.querySelector("[data-history-nav]")!.getBoundingClientRect().left >= l + 8 - 0.5;
    });
    const e = await edges();
    expect(e.history.left).toBeGreaterThanOrEqual(e.left + 8 - 0.5);
    expect(e.search.left - e.history.right).toBeCloseTo(8, 0);
    expect(e.search.right).toBeLessThanOrEqual(e.controls);
    if (width === 1080) expect(Math.abs(e.search.left + e.search.width / 2 - width / 2)).toBeLessThan(1);
    else expect(e.history.left - e.left).toBeLessThan(8 + 1.5);
    await f.close();
  });
});

describe("the keyboard", () => {
  it("Tab reaches every frame control in visual order, with the ring only when focus came by keyboard", async () => {
    const f = await frame({ double: { files: { "accounts.json": { accounts: [{ puuid: "a".repeat(78), gameName: "First", tagLine: "EUW", region: "EUW1", profileIconId: 1, summonerLevel: 1, lastSeenAt: 1 }], currentPuuid: null } } } });
    await f.page.evaluate((s) => window.__double!.emit("champ-select:update", s), { ...idleSnapshot, phase: "ChampSelect" });
    await f.page.waitForSelector("[data-game-status=active]");
    await f.page.waitForSelector("[data-account-switcher=single]");
    // The redirect to champion select enables "Back"; a loaded machine may draw the badge first.
    await f.page.waitForSelector("[data-screen=ChampSelectPage]");
    await f.page.fill(FIELD, "x");
    await f.page.keyboard.press("Escape");
    // A press on the bar's background, left of the brand: the keyboard starts from there.
    await f.page.mouse.click(4, 17);

    const seen: { name: string; x: number; y: number; ring: boolean }[] = [];
    for (let i = 0; i < 11; i++) {
      await f.page.keyboard.press("Tab");
      seen.push(
        await f.page.evaluate(() => {
          const el = document.activeElement as HTMLElement;
          const r = el.getBoundingClientRect();
          const name = el.getAttribute("aria-label") ?? el.getAttribute("placeholder") ?? el.textContent?.trim() ?? el.tagName;
          const ringed = [el, el.parentElement!].some((e) => getComputedStyle(e).boxShadow !== "none");
          return { name, x: r.left, y: r.top, ring: ringed };
        }),
      );
    }
    // Entering champion select took the page there: "Back" is open.
    expect(seen.map((s) => s.name)).toEqual([
      "Open Champ Select",
      "Back",
      "Refresh",
      "Search champion or player...",
      "Clear search",
      "Minimize",
      "Maximize",
      "Close",
      "First#EUW",
      "Tier List",
      "Settings",
    ]);
    const inBar = seen.slice(0, 8);
    expect(inBar.map((s) => s.x)).toEqual([...inBar.map((s) => s.x)].sort((a, b) => a - b));
    const inNav = seen.slice(8, 11);
    expect(inNav.every((s) => s.y > inBar[0].y)).toBe(true);
    expect(inNav.map((s) => s.x)).toEqual([...inNav.map((s) => s.x)].sort((a, b) => a - b));
    expect(seen.filter((s) => !s.ring).map((s) => s.name)).toEqual([]);

    // The pointer gives no ring.
    await f.page.click("button[aria-label=Refresh]");
    expect(await f.page.evaluate(() => getComputedStyle(document.activeElement!).boxShadow)).toBe("none");
    await f.close();
  });
});

describe("under reduced motion", () => {
  it.each(["reduce", "no-preference"] as const)("with %s the nav's fade, the chevron's turn and smooth scrolling follow the wish", async (reducedMotion) => {
    const accounts = [1, 2].map((n) => ({ puuid: String(n).repeat(78), gameName: `Account ${n}`, tagLine: "EUW", region: "EUW1", profileIconId: 1, summonerLevel: 1, lastSeenAt: n }));
    const f = await frame({ reducedMotion, double: { files: { "accounts.json": { accounts, currentPuuid: null } } } });
    await f.page.waitForSelector("[data-chevron]");
    const motion = await f.page.evaluate(() => ({
      nav: getComputedStyle(document.querySelector("nav")!).transitionProperty !== "none",
      chevron: getComputedStyle(document.querySelector("[data-chevron]")!).transitionProperty !== "none",
      scroll: getComputedStyle(document.documentElement).scrollBehavior,
    }));
    const moving = reducedMotion === "no-preference";
    expect(motion).toEqual({ nav: moving, chevron: moving, scroll: moving ? "smooth" : "auto" });
    // The popover comes at once when stillness is asked for: counted in the
    // first frame after the press, once the splash has gone. The screen's
    // placeholders pulse endlessly under both settings, and are not counted.
    await f.page.waitForFunction(() => !document.querySelector("[data-splash]"));
    const animations = await f.page.evaluate(() => {
      (document.querySelector("[data-account-switcher=many]") as HTMLElement).click();
      const ends = (a: Animation) => Number.isFinite(Number(a.effect?.getComputedTiming().endTime));
      return new Promise<string[]>((r) => requestAnimationFrame(() => r(document.getAnimations().filter((a) => a.playState === "running" && ends(a)).map((a) => `${(a as CSSAnimation).animationName ?? (a as CSSTransition).transitionProperty} on ${(a.effect as KeyframeEffect).target?.className}`))));
    });
    expect(animations.length > 0, animations.join("; ")).toBe(moving);
    await f.close();
  });

  it("a resize keeps the route, the scroll, the search text and the focus", async () => {
    const f = await frame({ viewport: { width: 1080, height: 720 } });
    await f.page.click("nav >> text=Tier List");
    await f.page.waitForSelector("[data-screen=TierListPage]");
    await f.page.evaluate(() => {
      const filler = document.createElement("div");
      filler.style.height = "3000px";
      document.querySelector("main")!.append(filler);
      document.querySelector("[data-scroll-root]")!.scrollTop = 250;
    });
    await f.page.fill(FIELD, "Hide on");
    const state = () =>
      f.page.evaluate(() => ({
        path: window.__qmTest!.path() as unknown as string,
        scroll: document.querySelector("[data-scroll-root]")!.scrollTop,
        text: (document.querySelector("[data-title-bar] input") as HTMLInputElement).value,
        focus: document.activeElement?.getAttribute("role"),
      }));
    const before = await state();
    for (const size of [{ width: 860, height: 540 }, { width: 1920, height: 1040 }, { width: 1080, height: 720 }]) {
      await f.page.setViewportSize(size);
      await f.page.waitForFunction((w) => window.innerWidth === w, size.width);
    }
    expect(await state()).toEqual(before);
    expect(before).toEqual({ path: "/tierlist", scroll: 250, text: "Hide on", focus: "combobox" });
    await f.close();
  });
});
