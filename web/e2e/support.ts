// The browser tests' tools: a static server for the built page, Chromium with
// the project's launch flags, a page on the bridge's double, and the
// simulated analytics relay.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { createInterface } from "node:readline";
import { gunzipSync } from "node:zlib";
import { chromium, type Browser, type BrowserContext, type Page, type Request } from "playwright-core";
import { afterAll, beforeAll, inject } from "vitest";
import type { DoubleOptions } from "../test/double/double";

const types: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".ttf": "font/ttf",
};

/** Serves the built page as the program does: any unknown path gives index.html, under the policy. */
export async function servePage(analyticsOrigin = ""): Promise<{ url: string; close(): Promise<void> }> {
  const csp = [
    `connect-src 'self'${analyticsOrigin ? " " + analyticsOrigin : ""}`,
    "default-src 'self'",
    "font-src 'self' data:",
    "img-src 'self' data: blob:",
    "script-src 'self'",
    "style-src 'self' 'unsafe-inline'",
  ].join("; ");
  return serveFolder(join(inject("e2eDir"), "page"), { "Content-Security-Policy": csp }, "index.html");
}

/** The test pages under test/pages (built by the global set-up), by their paths under web/. */
export async function serveSources(): Promise<{ origin: string; close(): Promise<void> }> {
  const server = await serveFolder(join(inject("e2eDir"), "sources"), {});
  return { origin: server.url.replace(/\/$/, ""), close: server.close };
}

/** A static server of `root` on 127.0.0.1; an unknown path gives `fallback`, or 404 without one. */
async function serveFolder(root: string, headers: Record<string, string>, fallback?: string): Promise<{ url: string; close(): Promise<void> }> {
  const server: Server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname));
    let file = resolve(root, "." + path);
    let body: Buffer;
    try {
      if (!file.startsWith(root) || extname(file) === "") throw new Error("not a file");
      body = readFileSync(file);
    } catch {
      if (!fallback) {
        res.writeHead(404, headers);
        res.end();
        return;
      }
      file = join(root, fallback);
      body = readFileSync(file);
    }
    res.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream", ...headers });
    res.end(body);
  });
  await new Promise<void>((r) => server.listen(0, "127.0.0.1", r));
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : 0;
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(() => r())) };
}

/** The simulated analytics relay, Chromium, and the built page allowed to reach the relay. */
export async function startRelayedPage() {
  const relay = await AnalyticsRelay.start();
  const browser = await launchChromium();
  const server = await servePage(relay.url);
  return {
    relay,
    browser,
    server,
    async close() {
      await browser.close();
      await server.close();
      await relay.stop();
    },
  };
}

/** Chromium and the built page for one file's tests: started before them, closed after. */
export function builtPage(): { open(options?: OpenOptions): Promise<{ context: BrowserContext; page: Page }> } {
  let browser: Browser | undefined;
  let server: Awaited<ReturnType<typeof servePage>> | undefined;
  beforeAll(async () => {
    browser = await launchChromium();
    server = await servePage();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });
  return { open: (options) => openPage(browser!, server!.url, options) };
}

export async function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

/** The one overall limit of every wait in the browser suite. */
export const WAIT_LIMIT = 60_000;
/** Where a fake clock starts: a plain working day, far from any date rule. */
export const FAKE_EPOCH = Date.parse("2026-03-10T12:00:00Z");

export interface OpenOptions {
  double?: DoubleOptions;
  /** Script run before the page's own, after the double is in place. */
  before?: string;
  viewport?: { width: number; height: number };
  reducedMotion?: "reduce" | "no-preference";
  /** What the navigation waits for: "commit" hands the page over as soon as its document starts. */
  waitUntil?: "load" | "commit";
  /**
   * Installs Playwright's fake clock before the page loads, at FAKE_EPOCH
   * unless `time` says otherwise (`true`: all defaults). It goes on at the
   * real pace until paused (`page.clock.pauseAt`); `paused` holds it still
   * from the document's first script, so that nothing timed happens until
   * the test moves it (`page.clock.runFor`). `before` runs once the fake
   * clock is in place, ahead of the page's own scripts: what it does to the
   * timers is not undone by the clock's own.
   */
  clock?: boolean | { time?: number; paused?: boolean; before?: string };
  /** Called with the page before it loads, to follow its events (or route its requests) from the first. */
  onPage?: (page: Page) => void | Promise<void>;
}

/** A fresh context (its own storage) with the double in place of the program, on the served page. */
export async function openPage(browser: Browser, url: string, options: OpenOptions = {}): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    ignoreHTTPSErrors: true,
    viewport: options.viewport ?? { width: 1080, height: 686 },
    reducedMotion: options.reducedMotion ?? "no-preference",
    // The desktop program's web view, not headless Chromium (which the
    // analytics client takes for a bot and drops).
    userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15",
  });
  const double = readFileSync(join(inject("e2eDir"), "double", "double.js"), "utf8");
  // Nor does it look driven, as the program's window is not.
  const webView = `for (const k of ["webdriver", "userAgentData"]) Object.defineProperty(Navigator.prototype, k, { get: () => undefined });`;
  await context.addInitScript({
    content: `${webView}\nwindow.__QM_DOUBLE_OPTIONS__ = ${JSON.stringify(options.double ?? {})};\n${double}\n${options.before ?? ""}`,
  });
  if (options.clock) {
    const clock = options.clock === true ? {} : options.clock;
    const time = clock.time ?? FAKE_EPOCH;
    await context.clock.install({ time });
    if (clock.paused) await context.clock.pauseAt(time);
    if (clock.before) await context.addInitScript({ content: clock.before });
  }
  // Every wait for the page's state has one generous limit, which only a real fault reaches.
  context.setDefaultTimeout(WAIT_LIMIT);
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error("[page]", e.message));
  await options.onPage?.(page);
  await page.goto(url, { waitUntil: options.waitUntil ?? "load" });
  return { context, page };
}

export interface CallRecord {
  cmd: string;
  args: Record<string, unknown>;
  at: number;
}

export const calls = (page: Page) => page.evaluate(() => window.__double!.calls) as Promise<CallRecord[]>;

/** Waits until `predicate` holds for the double's calls. */
export interface PollOptions {
  timeout?: number;
  /** The pause between two reads. */
  every?: number;
  /** Run after each read that did not match (e.g. a step of the page's fake clock). */
  step?: () => Promise<void>;
}

/**
 * Reads until `done` holds of what was read, within the one wait limit. The
 * failure's text is made from the last read, so a stuck wait says what it saw.
 */
export async function pollUntil<T>(read: () => T | Promise<T>, done: (v: T) => boolean, failure: (last: T) => string, o: PollOptions = {}): Promise<T> {
  const end = Date.now() + (o.timeout ?? WAIT_LIMIT);
  for (;;) {
    const v = await read();
    if (done(v)) return v;
    await o.step?.();
    if (Date.now() > end) throw new Error(failure(v));
    await new Promise((r) => setTimeout(r, o.every ?? 25));
  }
}

export async function waitForCalls(page: Page, predicate: (c: CallRecord[]) => boolean, timeout = WAIT_LIMIT): Promise<CallRecord[]> {
  return pollUntil(() => calls(page), predicate, (c) => "calls never matched: " + c.map((x) => x.cmd).join(", "), { timeout });
}

export interface RelayEvent {
  event: string;
  properties: Record<string, unknown>;
  [key: string]: unknown;
}

export interface RelayRequest {
  seq: number;
  method: string;
  path: string;
  /** The events of a capture request, decoded. */
  events: RelayEvent[];
  /** The body as the relay received it, decoded. */
  text: string;
}

/** The simulated analytics relay (tools/peersim), answering the client's batches. */
export class AnalyticsRelay {
  private child: ChildProcess;
  private tmp = mkdtempSync(join(tmpdir(), "qm-relay-"));
  url = "";
  private control = 0;

  private constructor(child: ChildProcess) {
    this.child = child;
  }

  static async start(): Promise<AnalyticsRelay> {
    const script = resolve(import.meta.dirname, "../../tools/peersim/peersim.py");
    const child = spawn("python3", [script, "--peer", "analytics", "--quiet"], { stdio: ["pipe", "pipe", "inherit"] });
    const relay = new AnalyticsRelay(child);
    const line = await new Promise<string>((ok, fail) => {
      const timer = setTimeout(() => fail(new Error("the simulated relay did not start")), WAIT_LIMIT);
      createInterface({ input: child.stdout! }).once("line", (l) => {
        clearTimeout(timer);
        ok(l);
      });
      child.once("exit", (code) => fail(new Error(`the simulated relay ended with ${code}`)));
    });
    const ready = JSON.parse(line) as { control: number; peers: { analytics: number } };
    relay.control = ready.control;
    relay.url = `https://127.0.0.1:${ready.peers.analytics}`;
    // The page posts from another origin: the answers name it allowed. The
    // client's batches go to /e/.
    const cors = { "Access-Control-Allow-Origin": "*" };
    await relay.post("/script", [
      { peer: "analytics", path_prefix: "/", headers: cors },
      { peer: "analytics", path: "/e/", json: { status: 1 }, headers: cors },
    ]);
    return relay;
  }

  private async post(path: string, body: unknown) {
    const r = await fetch(`http://127.0.0.1:${this.control}${path}`, { method: "POST", body: JSON.stringify(body) });
    if (!r.ok) throw new Error(`relay control ${path}: ${r.status} ${await r.text()}`);
  }

  async requests(): Promise<RelayRequest[]> {
    const r = await fetch(`http://127.0.0.1:${this.control}/requests?peer=analytics`);
    const log = (await r.json()) as { seq: number; method: string; path: string; body?: string; body_base64?: string }[];
    return log.map((e) => {
      let text = e.body ?? "";
      if (e.body_base64 !== undefined) {
        const bytes = Buffer.from(e.body_base64, "base64");
        text = bytes[0] === 0x1f && bytes[1] === 0x8b ? gunzipSync(bytes).toString("utf8") : bytes.toString("utf8");
      }
      let events: RelayEvent[] = [];
      try {
        const parsed = JSON.parse(text);
        // {api_key, batch: [...]}, a bare list, or one event.
        events = Array.isArray(parsed?.batch) ? parsed.batch : Array.isArray(parsed) ? parsed : parsed?.event ? [parsed] : [];
      } catch {
        // not a capture
      }
      return { seq: e.seq, method: e.method, path: e.path, events, text };
    });
  }

  async events(): Promise<RelayEvent[]> {
    return (await this.requests()).flatMap((r) => r.events);
  }

  /**
   * Waits until `predicate` holds for the events received. `step` runs
   * between two looks, e.g. to move the page's fake clock past the client's
   * batching interval instead of waiting it out.
   */
  async waitForEvents(predicate: (e: RelayEvent[]) => boolean, timeout = WAIT_LIMIT, step?: () => Promise<void>): Promise<RelayEvent[]> {
    const seen = (e: RelayEvent[]) => e.map((x) => (x.event === "$pageview" ? `${x.event} ${String(x.properties.pathname)}` : x.event));
    return pollUntil(() => this.events(), predicate, (e) => "relay never saw what was expected; it saw: " + seen(e).join(", "), { timeout, step, every: 100 });
  }

  async clear() {
    await fetch(`http://127.0.0.1:${this.control}/requests?peer=analytics`, { method: "DELETE" });
  }

  async stop() {
    this.child.stdin?.end();
    await new Promise((r) => {
      const t = setTimeout(() => {
        this.child.kill("SIGKILL");
        r(null);
      }, 5000);
      this.child.once("exit", () => {
        clearTimeout(t);
        r(null);
      });
    });
    rmSync(this.tmp, { recursive: true, force: true });
  }
}

/** The analytics client's batching interval: an event asked for leaves at most this long after. */
export const ANALYTICS_BATCH_MS = 3000;

/** Where the page's own marks to the relay go; no client request takes this path. */
export const RELAY_MARK = "/e2e-mark/";

/**
 * Follows the page's requests to the relay, from before the page loads
 * (pass `onPage` to openPage). `sent` lists their paths in the order the page
 * made them.
 */
export function relayTraffic(relay: AnalyticsRelay) {
  const open = new Set<Request>();
  const sent: string[] = [];
  let marks = 0;
  let page: Page | undefined;
  const ours = (r: Request) => r.url().startsWith(relay.url);
  const done = (r: Request) => open.delete(r);
  return {
    sent,
    onPage(p: Page) {
      page = p;
      p.on("request", (r) => {
        if (!ours(r)) return;
        open.add(r);
        sent.push(new URL(r.url()).pathname);
      });
      p.on("requestfinished", done);
      p.on("requestfailed", done);
    },
    /**
     * Resolves once everything the page sent the relay until now has arrived:
     * a mark of the page's own has been answered and none of the page's
     * requests to the relay is still open. The page makes its requests in
     * order, so one made before the mark is known by then.
     */
    async settled() {
      if (!page) throw new Error("relayTraffic: pass its onPage to openPage");
      const mark = `${RELAY_MARK}${++marks}`;
      await page.evaluate((url) => fetch(url).then((r) => r.text(), () => ""), relay.url + mark);
      await pollUntil(
        () => sent.includes(mark) && open.size === 0,
        (quiet) => quiet,
        () => "requests to the relay still open: " + [...open].map((r) => r.url()).join(", "),
      );
    },
  };
}

/** Requests other than the tests' own marks. */
export const clientRequests = (requests: RelayRequest[]) => requests.filter((r) => !r.path.startsWith(RELAY_MARK));

declare global {
  interface Window {
    __double?: { calls: CallRecord[]; emit(e: string, p: unknown): void; listening(e: string): boolean; file(p: string): unknown } & Record<string, (...a: never[]) => unknown>;
    __qmTest?: Record<string, (...a: never[]) => unknown>;
  }
}
