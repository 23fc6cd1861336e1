// The page's analytics in Chromium against the simulated analytics relay:
// nothing at all leaves without consent, reports leave scrubbed, and the
// client's own opt-in event comes before the page's next event.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { champSelectSnapshot } from "../test/double/fixtures";
import {
  ANALYTICS_BATCH_MS,
  AnalyticsRelay,
  clientRequests,
  openPage,
  relayTraffic,
  RELAY_MARK,
  servePage,
  startRelayedPage,
  waitForCalls,
  WAIT_LIMIT,
  type RelayEvent,
} from "./support";

let setup: Awaited<ReturnType<typeof startRelayedPage>>;
let browser: Browser;
let relay: AnalyticsRelay;
let server: Awaited<ReturnType<typeof servePage>>;
const projectKey = "phc_" + "e2eTestKey0123456789".repeat(3).slice(0, 44);

beforeAll(async () => {
  setup = await startRelayedPage();
  ({ browser, relay, server } = setup);
});

afterAll(() => setup?.close());

beforeEach(() => relay.clear());

// The page on the relay with the stored consent; its clock is Playwright's,
// at the real pace, so that a test can skip the client's batching interval.
const withConsent = (enabled: boolean, traffic: ReturnType<typeof relayTraffic>) => ({
  clock: true,
  onPage: traffic.onPage,
  double: {
    analytics: { host: relay.url, projectKey },
    files: { "settings.json": { telemetry: { enabled } } },
  },
});

/** Moves the page's clock past one batching interval of the client: what was asked for by now leaves. */
const batch = (page: Page) => page.clock.runFor(ANALYTICS_BATCH_MS);

// What a user does in the first seconds: the client comes and goes, a match
// begins, something fails, the screens change.
async function busyPage(page: Page) {
  await page.waitForFunction(() => window.__double!.listening("lcu-status") && window.__double!.listening("champ-select:update"));
  // Events asked for before the client exists are dropped by design, and
  // errors before the global handlers are installed are not reported.
  await page.waitForFunction(() => window.__qmTest?.analyticsDone());
  await page.evaluate((snapshot) => {
    const d = window.__double!;
    d.emit("lcu-status", true);
    d.emit("champ-select:update", snapshot);
    // Thrown in a task of its own, outside any handler (not a timer: the
    // fake clock runs timers itself and keeps their errors from the page).
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      throw new Error("no profile: Hide on bush#KR1 from 192.168.1.20");
    };
    channel.port2.postMessage(null);
    void Promise.reject("lookup failed: 김민수#KR1");
  }, champSelectSnapshot);
  await page.click("text=Tier List");
  // The router commits in a transition: a second navigation before the first
  // is shown replaces it, and a screen never shown has no page view.
  await page.waitForSelector('[data-screen="TierListPage"]');
  await page.waitForFunction(() => window.__qmTest?.canNavigate());
  await page.evaluate(() => window.__qmTest!.navigate("/summoner-profile/kr/Hide%20on%20bush/KR1" as never));
}

const names = (events: RelayEvent[]) => events.map((e) => e.event);

describe("with consent off", () => {
  it("not one request reaches the relay: no events, no reports, no configuration, no code", async () => {
    const traffic = relayTraffic(relay);
    const { page, context } = await openPage(browser, server.url, withConsent(false, traffic));
    const calls = await waitForCalls(page, (c) => c.some((x) => x.cmd === "telemetry_set_install_id"));
    const sent = calls.filter((c) => c.cmd.startsWith("telemetry_set_"));
    expect(sent.map((c) => [c.cmd, c.args.enabled ?? "id"])).toEqual([
      ["telemetry_set_enabled", false],
      ["telemetry_set_install_id", "id"],
    ]);
    await busyPage(page);
    // Past the client's batching interval, and everything the page sent has
    // arrived: the page's own mark, and nothing else.
    await batch(page);
    await traffic.settled();
    expect(traffic.sent.filter((p) => !p.startsWith(RELAY_MARK))).toEqual([]);
    expect(clientRequests(await relay.requests())).toEqual([]);
    await context.close();
  });
});

describe("with consent on", () => {
  it("sends events under the install id with the super properties, and reports scrubbed", async () => {
    const traffic = relayTraffic(relay);
    const { page, context } = await openPage(browser, server.url, withConsent(true, traffic));
    await waitForCalls(page, (c) => c.some((x) => x.cmd === "telemetry_set_install_id"));
    await busyPage(page);
    // Champion select has its own page view, and the profile's may come in a later batch than the tier list's.
    const viewed = (e: RelayEvent[], page: string) => e.some((x) => x.event === "$pageview" && x.properties.page === page);
    await relay.waitForEvents(
      (e) => e.filter((x) => x.event === "$exception").length >= 2 && viewed(e, "tierlist") && viewed(e, "summoner-profile"),
      WAIT_LIMIT,
      () => batch(page),
    );
    // Everything sent so far, whole: what is checked below is never only the first of it.
    await traffic.settled();
    const requests = clientRequests(await relay.requests());
    const events = requests.flatMap((r) => r.events);
    // Batches of events only: no remote configuration, flags or scripts.
    expect(new Set(requests.map((r) => `${r.method} ${r.path.split("?")[0]}`))).toEqual(new Set(["POST /e/"]));

    const installId = await page.evaluate(() => (window.__double!.file("settings.json") as Record<string, string>)["telemetry.install_id"]);
    for (const e of events) expect(e.properties.distinct_id).toBe(installId);
    const launched = events.find((e) => e.event === "app.launched")!;
    expect(launched.properties).toMatchObject({ source: "desktop.frontend", app_version: "0.3.0", os: "linux", os_arch: "x86_64" });
    expect(names(events)).toEqual(expect.arrayContaining(["app.launched", "lcu.connected", "champ_select.entered"]));

    const views = events.filter((e) => e.event === "$pageview").map((e) => [e.properties.page, e.properties.pathname]);
    expect(views).toEqual(
      expect.arrayContaining([
        ["tierlist", "/tierlist"],
        ["summoner-profile", "/summoner-profile/:region/:gameName/:tagLine"],
      ]),
    );

    const reports = events.filter((e) => e.event === "$exception").map((e) => e.properties);
    const values = reports.map((p) => (p.$exception_list as { value: string }[])[0].value);
    expect(values).toEqual(
      expect.arrayContaining(["no profile: <name>#<tag> from <ip>", "lookup failed: <name>#<tag>"]),
    );
    expect(reports.map((p) => p.source_handler)).toEqual(expect.arrayContaining(["window.error", "unhandledrejection"]));
    // Nowhere in anything sent: the names, the address.
    const everything = requests.map((r) => r.text).join("\n");
    for (const secret of ["Hide on bush", "Hide%20on%20bush", "김민수", "192.168.1.20"]) expect(everything).not.toContain(secret);
    await context.close();
  });

  it("turned off sends one last event; turned on, the client's $opt_in comes before the page's next event", async () => {
    const traffic = relayTraffic(relay);
    const { page, context } = await openPage(browser, server.url, withConsent(true, traffic));
    await page.waitForFunction(() => window.__qmTest?.analyticsDone());
    await relay.waitForEvents((e) => names(e).includes("app.launched"), WAIT_LIMIT, () => batch(page));

    await page.evaluate(() => {
      const t = window.__qmTest!;
      t.applyTelemetryConsent(false as never);
      t.trackEvent("search.opened" as never);
    });
    await relay.waitForEvents((e) => names(e).includes("settings.telemetry_toggled"));
    // Past the batching interval, and everything sent has arrived: an event
    // kept back would have left by now.
    await batch(page);
    await traffic.settled();
    const off = names(await relay.events());
    expect(off.slice(off.indexOf("settings.telemetry_toggled"))).toEqual(["settings.telemetry_toggled"]);
    expect(off).not.toContain("search.opened");

    await page.evaluate(() => {
      const t = window.__qmTest!;
      t.applyTelemetryConsent(true as never);
      // As the settings page does once the client has opted in.
      t.trackEvent("settings.telemetry_toggled" as never, { enabled: true } as never);
    });
    const on = await relay.waitForEvents((e) => e.filter((x) => x.event === "settings.telemetry_toggled").length === 2, WAIT_LIMIT, () => batch(page));
    const tail = on.slice(names(on).indexOf("settings.telemetry_toggled") + 1);
    expect(tail.map((e) => [e.event, e.properties.enabled ?? null])).toEqual([
      ["$opt_in", null],
      ["settings.telemetry_toggled", true],
    ]);
    expect(on.find((e) => e.event === "settings.telemetry_toggled")!.properties.enabled).toBe(false);
    // The back end heard both changes.
    const calls = await waitForCalls(page, (c) => c.filter((x) => x.cmd === "telemetry_set_enabled").length === 3);
    expect(calls.filter((x) => x.cmd === "telemetry_set_enabled").map((x) => x.args.enabled)).toEqual([true, false, true]);
    await context.close();
  });
});
