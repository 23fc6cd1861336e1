#!/usr/bin/env node
// The cost of the profile and tier list screens in the page, in headless
// Chromium on the bridge's double:
//   - a profile's first draw with 10 real matches, and each further page
//     (scroll to the end marker until its cards are drawn);
//   - the tier list with 850 rows (lane "all"): first draw, one sort click,
//     one search keystroke;
//   - the page's memory (JS heap after collection, DOM nodes) with a profile
//     scrolled through 5 pages;
//   - the champion-select page with the real 15.12.1 catalogues and full
//     matchup lists (buildsData.ts of the browser tests), from the snapshot
//     of a locked-in pick to the build, its matchups and the import badge
//     drawn: the first champion select after start, and a later one with
//     another champion when every query it makes is cached; with the bytes
//     of the replies the page takes in meanwhile. With --against REV the
//     page of REV is built too and both are measured in turn in the same
//     run, so both see the same load; and React's commits until the build
//     is drawn and until the page is at rest;
//   - bundle growth (JS, CSS, every file) against a base revision.
// Usage: bench/page_screens.mjs [--runs N] [--base REV|none] [--against REV]
//        [--only champ-select] [--profile DIR]
// --profile DIR writes a Chromium trace of one more first champion select
// of each tree into DIR.
// (run from anywhere; it uses web/node_modules and /usr/bin/chromium).
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, extname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "..");
const web = join(repo, "web");
const require = createRequire(join(web, "package.json"));
const load = async (name) => import(pathToFileURL(require.resolve(name)).href);

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const RUNS = Number(option("--runs", "9"));
const ONLY = option("--only", "");
// Only the champion-select figures: no base revision unless one is asked for.
const BASE = option("--base", ONLY ? "none" : "main");
const AGAINST = option("--against", "");
const PROFILE_DIR = option("--profile", "");

const { build } = await load("vite");
const playwright = await load("playwright-core");
const { chromium } = playwright.chromium ? playwright : playwright.default;

const work = mkdtempSync(join(tmpdir(), "qm-screens-bench-"));
process.on("exit", () => rmSync(work, { recursive: true, force: true }));

// The page in the tests' mode (it has the router handle the bench navigates
// with), and as it ships for the bundle figures.
const page = join(work, "page");
const shipped = join(work, "shipped");
await build({ root: web, mode: "e2e", logLevel: "error", build: { outDir: page, emptyOutDir: true, chunkSizeWarningLimit: 4096 } });
await build({ root: web, mode: "production", logLevel: "error", build: { outDir: shipped, emptyOutDir: true, chunkSizeWarningLimit: 4096 } });
// For the profile: the same page with its functions' names kept.
const namedPage = join(work, "named-page");
if (PROFILE_DIR) await build({ root: web, mode: "e2e", logLevel: "error", build: { outDir: namedPage, emptyOutDir: true, minify: false, chunkSizeWarningLimit: 4096 } });

// The double, with the tier list of 850 rows and a player with 50 games at hand.
const entry = join(work, "bench-double.ts");
writeFileSync(
  entry,
  `import ${JSON.stringify(join(web, "test/double/browser.ts"))};
import { largeTierList, profileMatches } from ${JSON.stringify(join(web, "test/double/profileFixtures.ts"))};
const tier = largeTierList();
window.__double.setHandler("lolalytics_get_tierlist", () => tier);
window.__double.setHandler("api_get_matches_by_puuid", (a) => {
  const games = [...profileMatches(a.puuid), ...profileMatches(a.puuid, Date.now() - 60 * 3_600_000)]
    .map((m, i) => ({ ...m, metadata: { ...m.metadata, matchId: m.metadata.matchId + "_" + i } }));
  return games.slice(a.start, a.start + a.count);
});
`,
);
await build({
  root: web,
  configFile: false,
  logLevel: "error",
  build: {
    outDir: join(work, "double"),
    emptyOutDir: true,
    minify: false,
    chunkSizeWarningLimit: 4096,
    lib: { entry, formats: ["iife"], name: "QuillmereBenchDouble", fileName: () => "double.js" },
  },
});
const doubleScript = readFileSync(join(work, "double", "double.js"), "utf8");
// The double as the browser tests load it, for the champion-select figures
// (its tier list is the one every tree's double has).
await build({
  root: web,
  configFile: false,
  logLevel: "error",
  build: {
    outDir: join(work, "plain-double"),
    emptyOutDir: true,
    minify: false,
    chunkSizeWarningLimit: 4096,
    lib: { entry: join(web, "test/double/browser.ts"), formats: ["iife"], name: "QuillmerePlainDouble", fileName: () => "double.js" },
  },
});
const plainDoubleScript = readFileSync(join(work, "plain-double", "double.js"), "utf8");

// The champion-select page's data at real size, bundled for node.
const dataEntry = join(work, "champ-select-data.ts");
writeFileSync(
  dataEntry,
  `export * from ${JSON.stringify(join(web, "e2e/buildsData.ts"))};\nexport { champSelectSnapshot } from ${JSON.stringify(join(web, "test/double/fixtures.ts"))};\n`,
);
// (buildsData.ts finds the samples from its own folder.)
execFileSync(join(web, "node_modules/.bin/esbuild"), [
  dataEntry,
  "--bundle",
  "--platform=node",
  "--format=esm",
  "--log-level=warning",
  `--define:import.meta.dirname=${JSON.stringify(join(web, "e2e"))}`,
  `--outfile=${join(work, "champ-select-data.mjs")}`,
]);
const D = await import(pathToFileURL(join(work, "champ-select-data.mjs")).href);
const champSelectOptions = {
  connected: true,
  values: {
    lolalytics_list_champions: D.champions,
    dd_get_rune_trees: D.runeTrees,
    dd_get_runes: D.runes,
    dd_get_summoner_spells: D.summonerSpells,
    dd_get_items: D.items,
  },
};
// The relay's answer echoes the query, as in the browser tests.
const builds = { ahri: D.realBuild(103, "Ahri"), syndra: D.realBuild(134, "Syndra") };
const champSelectHandlers = `const builds = ${JSON.stringify(builds)};
window.__double.setHandler("lolalytics_get_champion", (a) => ({ ...(builds[a.slug] ?? builds.ahri), queue: a.queue ?? "ranked", tier: a.tier, region: a.region, lane: a.lane ?? "middle" }));`;
const lockedInAs = (championId) => ({ ...D.champSelectSnapshot, championId, championPickIntent: championId, pickLockedIn: true, canHoverChampion: false });
const lockedIn = lockedInAs(103);

// A revision's pages, built from a worktree of it: the shipped page (for the
// bundle figures), the page in the tests' mode and its own double.
async function buildRevision(rev, name) {
  const tree = join(work, `${name}-tree`);
  execFileSync("git", ["-C", repo, "worktree", "add", "--detach", "-q", tree, rev]);
  try {
    symlinkSync(join(web, "node_modules"), join(tree, "web", "node_modules"));
    const shippedDir = join(work, `${name}-dist`);
    await build({ root: join(tree, "web"), mode: "production", logLevel: "error", build: { outDir: shippedDir, emptyOutDir: true, chunkSizeWarningLimit: 4096 } });
    const pageDir = join(work, `${name}-page`);
    await build({ root: join(tree, "web"), mode: "e2e", logLevel: "error", build: { outDir: pageDir, emptyOutDir: true, chunkSizeWarningLimit: 4096 } });
    const namedDir = join(work, `${name}-named-page`);
    if (PROFILE_DIR) await build({ root: join(tree, "web"), mode: "e2e", logLevel: "error", build: { outDir: namedDir, emptyOutDir: true, minify: false, chunkSizeWarningLimit: 4096 } });
    await build({
      root: join(tree, "web"),
      configFile: false,
      logLevel: "error",
      build: {
        outDir: join(work, `${name}-double`),
        emptyOutDir: true,
        minify: false,
        chunkSizeWarningLimit: 4096,
        // The double moved from src/bridge/double to test/double: an older revision has it only at the second.
        lib: { entry: ["web/test/double/browser.ts", "web/src/bridge/double/browser.ts"].map((p) => join(tree, p)).find((p) => existsSync(p)), formats: ["iife"], name: "QuillmereRevisionDouble", fileName: () => "double.js" },
      },
    });
    return { rev, shipped: shippedDir, page: pageDir, namedPage: namedDir, doubleScript: readFileSync(join(work, `${name}-double`, "double.js"), "utf8") };
  } finally {
    execFileSync("git", ["-C", repo, "worktree", "remove", "--force", tree]);
  }
}
// The base revision: its shipped page for the bundle figures, and its page
// in the tests' mode with its own double for the route frame's draw.
const baseRevision = BASE !== "none" ? await buildRevision(BASE, "base") : null;
const againstRevision = AGAINST === "" ? null : AGAINST === BASE ? baseRevision : await buildRevision(AGAINST, "against");
const baseShipped = baseRevision?.shipped ?? null;
const basePage = baseRevision?.page ?? null;
const baseDoubleScript = baseRevision?.doubleScript ?? null;

// A 1x1 PNG.
const tinyPng = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".woff2": "font/woff2" };
async function serve(root) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    if (path.startsWith("/__asset/")) {
      // The asset scheme's stand-in: every cached image is one small picture.
      res.writeHead(200, { "Content-Type": "image/png", "Cache-Control": "max-age=3600" });
      res.end(tinyPng);
      return;
    }
    let file = join(root, path);
    if (!file.startsWith(root) || !existsSync(file) || statSync(file).isDirectory()) file = join(root, "index.html");
    res.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
    res.end(readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}
const { server, url } = await serve(page);
const baseServed = basePage ? await serve(basePage) : null;
const againstServed = againstRevision ? (againstRevision === baseRevision ? baseServed : await serve(againstRevision.page)) : null;

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
});

async function open({ at = url, script = doubleScript, options = {}, after = "" } = {}) {
  const context = await browser.newContext({ viewport: { width: 1080, height: 720 } });
  await context.addInitScript({ content: `window.__QM_DOUBLE_OPTIONS__ = ${JSON.stringify(options)};\n${script}\n${after}` });
  const p = await context.newPage();
  await p.goto(at);
  await p.waitForFunction(() => window.__qmTest?.canNavigate());
  await p.waitForFunction(() => !document.querySelector("[data-splash]"), undefined, { timeout: 15_000 });
  return { context, page: p };
}

// Starts `act` in the page and times it until `done` holds, to the end of
// the frame that draws it: `done` is looked at before each frame, and the
// time is taken by a task posted from that frame, which runs once the frame
// has painted.
function timed(p, act, done, arg) {
  return p.evaluate(
    ([actSrc, doneSrc, a]) =>
      new Promise((ok) => {
        const act = new Function("a", actSrc);
        const done = new Function("a", doneSrc);
        performance.mark("qm-bench-start");
        const t0 = performance.now();
        act(a);
        const poll = () => {
          if (!done(a)) return void requestAnimationFrame(poll);
          const channel = new MessageChannel();
          channel.port1.onmessage = () => {
            const t = performance.now() - t0;
            performance.mark("qm-bench-end");
            ok(t);
          };
          channel.port2.postMessage(null);
        };
        requestAnimationFrame(poll);
      }),
    [act, done, arg],
  );
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (x) => `${x.toFixed(1)} ms`;
const PROFILE = "/summoner-profile/kr/Hide%20on%20bush/KR1";
const cardsAtLeast = "return document.querySelectorAll('[data-match-id]').length >= a";
const scrollEnd = "const r = document.querySelector('[data-scroll-root]'); r.scrollTop = r.scrollHeight;";

const profileFirst = [];
const furtherPages = [];
const tierFirst = [];
const sortClick = [];
const keystroke = [];
let memory = null;
for (let run = 0; run < (ONLY ? 0 : RUNS + 1); run++) {
  const { context, page: p } = await open();
  const first = await timed(p, `window.__qmTest.navigate(${JSON.stringify(PROFILE)})`, cardsAtLeast, 10);
  // "All": 50 games, five pages.
  await p.click("[data-queue-filter='0']");
  await p.waitForFunction(() => document.querySelectorAll("[data-match-id]").length >= 10);
  const pages = [];
  for (let n = 20; n <= 50; n += 10) {
    pages.push(await timed(p, scrollEnd, cardsAtLeast, n));
    await p.waitForFunction(() => !document.querySelector("[data-match-skeleton]"));
  }
  if (run === RUNS) {
    const cdp = await context.newCDPSession(p);
    await cdp.send("HeapProfiler.collectGarbage");
    const heap = await cdp.send("Runtime.getHeapUsage");
    const nodes = await p.evaluate(() => document.getElementsByTagName("*").length);
    memory = { heap: heap.usedSize, nodes };
  }
  const tFirst = await timed(p, "window.__qmTest.navigate('/tierlist')", "return document.querySelectorAll('tr[data-row]').length === 850");
  // The rows are drawn in the same commit as the header's arrow.
  const tSort = await timed(
    p,
    "document.querySelector('[data-sort=winRate]').click()",
    "return document.querySelector('[data-sort=winRate] [data-sort-arrow]')?.textContent === '▼'",
  );
  // One letter typed into the search field, as the browser delivers it.
  const tKeystroke = await timed(
    p,
    "const i = document.querySelector('input[type=search]'); Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(i, 'k'); i.dispatchEvent(new Event('input', { bubbles: true }));",
    "return document.querySelectorAll('tr[data-row]').length < 850",
  );
  if (run > 0) {
    // The first run warms the browser's caches up and is not counted.
    profileFirst.push(first);
    furtherPages.push(pages);
    tierFirst.push(tFirst);
    sortClick.push(tSort);
    keystroke.push(tKeystroke);
  }
  await context.close();
}
// The champion-select page. The double of each tree answers every request
// of the static data, the statistics and the player's matches from replies
// it made once, in a first run that is not counted, and that are kept as
// JSON text: what the page is timed on is its own work, not the double's
// building and writing of a reply (the champion pool's three match pages
// are 1.8 MiB). The asset scheme has a stand-in that serves every image, so
// no icon is asked for twice because its address did not load.
const pureReply = "^(dd_|lolalytics_|api_|lcu_get_current_summoner$|lcu_get_platform_id$)";
const benchLayer = (table, recording) => `(() => {
  const replies = new Map(${JSON.stringify(table)});
  const pure = new RegExp(${JSON.stringify(pureReply)});
  const recorded = new Map();
  const pending = new Map();
  const stats = { on: false, bytes: 0, replies: 0, misses: [], asked: {}, commits: 0 };
  window.__bench = {
    stats,
    recorded: () => [...recorded],
    start() { Object.assign(stats, { on: true, bytes: 0, replies: 0, misses: [], asked: {}, commits: 0 }); },
    stop() { stats.on = false; return { bytes: stats.bytes, replies: stats.replies, misses: stats.misses, asked: stats.asked, commits: stats.commits }; },
  };
  // React's commits, through the hook of its developer tools (which the
  // production build calls too).
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject() { return 1; },
    checkDCE() {},
    onScheduleFiberRoot() {},
    onCommitFiberRoot() { if (stats.on) stats.commits += 1; },
    onCommitFiberUnmount() {},
    onPostCommitFiberRoot() {},
  };
  window.addEventListener("quillmere:invoke", (e) => {
    let req;
    try { req = JSON.parse(e.detail); } catch { return; }
    if (stats.on) stats.asked[req.cmd] = (stats.asked[req.cmd] ?? 0) + 1;
    if (!pure.test(req.cmd)) return;
    const key = req.cmd + " " + JSON.stringify(req.args ?? {});
    const value = replies.get(key);
    if (value === undefined) {
      if (${recording}) pending.set(req.id, key);
      else if (stats.on) stats.misses.push(key);
      return;
    }
    e.stopImmediatePropagation();
    const reply = '{"id":' + req.id + ',"answer":{"ok":true,"value":' + value + '}}';
    Promise.resolve().then(() => document.dispatchEvent(new CustomEvent("quillmere:reply", { detail: reply })));
  }, true);
  window.addEventListener("quillmere:reply", (e) => {
    if (stats.on) { stats.bytes += e.detail.length; stats.replies += 1; }
    if (!${recording}) return;
    const r = JSON.parse(e.detail);
    const key = pending.get(r.id);
    if (key === undefined) return;
    pending.delete(r.id);
    if (r.answer.ok) recorded.set(key, JSON.stringify(r.answer.value));
  }, true);
  const toHttp = (v) => (typeof v === "string" && v.startsWith("asset://localhost/") ? "/__asset/" + v.slice(18) : v);
  const setAttribute = Element.prototype.setAttribute;
  HTMLImageElement.prototype.setAttribute = function (name, value) {
    return setAttribute.call(this, name, name === "src" ? toHttp(value) : value);
  };
  const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, "src");
  Object.defineProperty(HTMLImageElement.prototype, "src", { ...src, set(v) { src.set.call(this, toHttp(v)); } });
})();`;

// Where the main thread's time went in a trace, by kind of work (each trace
// event's own time, without its children's), and the heaviest functions of
// the sampling profile by their own time.
const kinds = [
  ["style and layout", /^(UpdateLayoutTree|Layout|RecalculateStyles|ParseAuthorStyleSheet|InvalidateLayout|ScheduleStyleRecalculation|StyleRecalcInvalidationTracking)$/],
  ["paint", /^(Paint|PaintImage|PrePaint|Layerize|UpdateLayer|UpdateLayerTree|CompositeLayers|Commit|Decode Image|ImageDecodeTask|Rasterize|PaintSetup)$/],
  ["scripting", /^(FunctionCall|EvaluateScript|v8\.|V8\.|TimerFire|EventDispatch|RunMicrotasks|FireAnimationFrame|MajorGC|MinorGC|GCEvent|BlinkGC|CppGC|XHR|FireIdleCallback|ResourceReceivedData|ResourceFinish)/],
];
function breakdown(trace, cpu) {
  const events = trace.traceEvents ?? trace;
  const mainTid = events.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain" && events.some((x) => x.pid === e.pid && x.name === "FunctionCall"));
  // The timed stretch only: from the start mark to the end mark.
  const mark = (name) => events.filter((e) => e.name === name).at(-1)?.ts;
  const from = mark("qm-bench-start") ?? -Infinity;
  const to = mark("qm-bench-end") ?? Infinity;
  const main = events
    .filter((e) => e.ph === "X" && mainTid && e.pid === mainTid.pid && e.tid === mainTid.tid && typeof e.dur === "number" && e.ts >= from && e.ts <= to)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const others = new Map();
  const by = new Map();
  const stack = [];
  const add = (e) => {
    const self = e.dur - (e.children ?? 0);
    const kind = kinds.find(([, re]) => re.test(e.name))?.[0] ?? "other";
    if (kind === "other") others.set(e.name, (others.get(e.name) ?? 0) + self / 1000);
    by.set(kind, (by.get(kind) ?? 0) + self);
  };
  let busy = 0;
  for (const e of main) {
    while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= e.ts) add(stack.pop());
    if (stack.length) stack.at(-1).children = (stack.at(-1).children ?? 0) + e.dur;
    else busy += e.dur;
    stack.push(e);
  }
  while (stack.length) add(stack.pop());
  // RunTask and its kin wrap the rest: their own time is the thread's other work.
  const total = [...by.values()].reduce((a, b) => a + b, 0);
  const share = Object.fromEntries([...by].map(([k, v]) => [k, v / 1000]));
  const selfByFunction = new Map();
  const dt = cpu.timeDeltas;
  const nodes = new Map(cpu.nodes.map((n) => [n.id, n]));
  for (let i = 0; i < cpu.samples.length; i++) {
    const n = nodes.get(cpu.samples[i]);
    const f = n.callFrame;
    const name = f.functionName || "(anonymous)";
    if (name === "(idle)" || name === "(program)") continue;
    const where = f.url ? `${f.url.split("/").pop()}:${f.lineNumber + 1}` : "";
    const key = where ? `${name} ${where}` : name;
    selfByFunction.set(key, (selfByFunction.get(key) ?? 0) + (dt[i + 1] ?? 0) / 1000);
  }
  const heaviest = [...selfByFunction].sort((a, b) => b[1] - a[1]).slice(0, 8);
  const otherNames = [...others].sort((a, b) => b[1] - a[1]).slice(0, 4);
  return { busy: busy / 1000, total: total / 1000, share, heaviest, otherNames };
}

// The matchups drawn, or their block folded (a tree that draws folded
// content only once it is unfolded has no matchups to draw then).
const champSelectDrawn =
  "return !!document.querySelector('[data-build-panel]') && (document.querySelectorAll('[data-matchup-list] [data-matchup]').length >= 10 || !!document.querySelector(\"section[aria-label='Champion matchups'] [data-collapsible=closed]\")) && !!document.querySelector('[data-import-badge]')";
const champSelectLeft = "return !document.querySelector('[data-screen=ChampSelectPage]')";

// One start of the page and four champion selects in it: the first (Ahri,
// locked in), a later one with another champion (Syndra, whose build is not
// cached yet), a warm-up of nothing new, and a later one when every query
// is cached (Ahri again, after Syndra).
async function champSelectRound(tree, table, { record = false, profile = null } = {}) {
  const { context, page: p } = await open({
    at: tree.url,
    script: tree.doubleScript,
    options: champSelectOptions,
    after: `${champSelectHandlers}\n${benchLayer(table, record)}`,
  });
  const entry = async (championId) => {
    await p.evaluate(() => window.__bench.start());
    const t = await timed(p, "window.__double.setSnapshot(a)", champSelectDrawn, lockedInAs(championId));
    const replies = await p.evaluate(() => ({ ...window.__bench.stats }));
    // The commits until the page is at rest: none for 300 ms.
    const rest = await p.evaluate(
      () =>
        new Promise((ok) => {
          let seen = window.__bench.stats.commits;
          const look = () => {
            if (window.__bench.stats.commits === seen) return ok(window.__bench.stop().commits);
            seen = window.__bench.stats.commits;
            setTimeout(look, 300);
          };
          setTimeout(look, 300);
        }),
    );
    return { t, ...replies, rest };
  };
  const leave = async () => {
    await timed(p, "window.__double.setSnapshot(a)", champSelectLeft, { ...D.champSelectSnapshot, phase: "None" });
  };
  let first;
  if (profile) first = await profile(p, () => entry(103));
  else first = await entry(103);
  await leave();
  const other = await entry(134);
  await leave();
  const cached = await entry(103);
  const recorded = record ? await p.evaluate(() => window.__bench.recorded()) : null;
  await context.close();
  return { first, other, cached, recorded };
}

const trees = [{ name: "this tree", url, doubleScript: plainDoubleScript, namedPage }];
if (againstRevision) trees.push({ name: AGAINST, url: againstServed.url, doubleScript: againstRevision.doubleScript, namedPage: againstRevision.namedPage });
for (const tree of trees) {
  tree.rounds = [];
  tree.table = (await champSelectRound(tree, [], { record: true })).recorded;
}
for (let run = 0; run < RUNS; run++) {
  // Interleaved, so drift hits every tree alike.
  for (const tree of trees) tree.rounds.push(await champSelectRound(tree, tree.table));
}
// The profile: one more first champion select of each tree, on its page
// with names kept, under Chromium's sampling profiler and its trace.
const profiles = [];
for (const tree of PROFILE_DIR ? trees : []) {
  const named = await serve(tree.namedPage);
  const file = join(PROFILE_DIR, `${tree.name.replace(/[^\w.-]+/g, "_")}`);
  let cpu = null;
  let t = 0;
  const profile = async (p, run) => {
    const cdp = await p.context().newCDPSession(p);
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
    await browser.startTracing(p, { path: `${file}.trace.json`, categories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "v8.execute", "blink.user_timing"] });
    await cdp.send("Profiler.start");
    const r = await run();
    cpu = (await cdp.send("Profiler.stop")).profile;
    await browser.stopTracing();
    t = r.t;
    return r;
  };
  await champSelectRound({ ...tree, url: named.url }, tree.table, { profile });
  named.server.close();
  writeFileSync(`${file}.cpuprofile`, JSON.stringify(cpu));
  profiles.push({ tree: tree.name, t, ...breakdown(JSON.parse(readFileSync(`${file}.trace.json`, "utf8")), cpu) });
}

// The base's route frame from its navigation to the frame drawn.
const frameFirst = [];
const champSelectFirst = trees[0].rounds.map((r) => r.first.t);
for (let run = 0; baseServed && run < RUNS + 1; run++) {
  const b = await open({ at: baseServed.url, script: baseDoubleScript });
  const f = await timed(b.page, "window.__qmTest.navigate('/champ-select')", "return !!document.querySelector('[data-screen=ChampSelectPage]')");
  await b.context.close();
  if (run > 0) frameFirst.push(f);
}
await browser.close();
server.close();
baseServed?.server.close();
if (againstServed !== baseServed) againstServed?.server.close();

function sizes(dir) {
  const out = { js: 0, css: 0, jsGz: 0, cssGz: 0, all: 0, allGz: 0 };
  const walk = (d) => {
    for (const e of readdirSync(d, { withFileTypes: true })) {
      const p = join(d, e.name);
      if (e.isDirectory()) walk(p);
      else {
        const bytes = readFileSync(p);
        const gz = gzipSync(bytes).length;
        (out.all += bytes.length), (out.allGz += gz);
        if (e.name.endsWith(".js")) (out.js += bytes.length), (out.jsGz += gz);
        else if (e.name.endsWith(".css")) (out.css += bytes.length), (out.cssGz += gz);
      }
    }
  };
  walk(dir);
  return out;
}
const base = baseShipped ? sizes(baseShipped) : null;
const now = sizes(shipped);
const kib = (b) => `${(b / 1024).toFixed(1)} KiB`;
const growth = (a, b) => `${kib(b)} (was ${kib(a)}, ${b >= a ? "+" : ""}${kib(b - a)})`;

const spread = (xs) => `${ms(Math.min(...xs))} to ${ms(Math.max(...xs))}`;
if (!ONLY) {
  console.log(`profile, first draw of 10 real matches, median of ${RUNS}: ${ms(median(profileFirst))}`);
  console.log(`profile, each further page (pages 2 to 5), medians: ${[0, 1, 2, 3].map((i) => ms(median(furtherPages.map((p) => p[i])))).join(", ")}`);
  console.log(`tier list of 850 rows, median of ${RUNS}: first draw ${ms(median(tierFirst))}, sort click ${ms(median(sortClick))}, search keystroke ${ms(median(keystroke))}`);
  console.log(`profile scrolled through 5 pages (50 cards): JS heap ${kib(memory.heap)} after collection, ${memory.nodes} elements`);
}
const kibText = (chars) => `${(chars / 1024).toFixed(1)} KiB`;
console.log(`champion select, locked-in snapshot to build, matchups and badge drawn, median of ${RUNS}:`);
for (const [label, pick] of [
  ["first after start (Ahri)", (r) => r.first],
  ["later, another champion (Syndra, its build not cached)", (r) => r.other],
  ["later, every query cached (Ahri after Syndra)", (r) => r.cached],
]) {
  console.log(`  ${label}:`);
  for (const tree of trees) {
    const xs = tree.rounds.map(pick);
    const misses = new Set(xs.flatMap((x) => x.misses));
    console.log(
      `    ${tree.name.padEnd(12)} ${ms(median(xs.map((x) => x.t)))} (${spread(xs.map((x) => x.t))}); replies ${median(xs.map((x) => x.replies))}, ${kibText(median(xs.map((x) => x.bytes)))} of reply text; commits ${median(xs.map((x) => x.commits))} drawn, ${median(xs.map((x) => x.rest))} to rest` +
        (misses.size ? `; ${misses.size} requests not answered from kept text: ${[...misses].slice(0, 3).join(" | ")}` : ""),
    );
  }
}
for (const p of profiles) {
  const parts = Object.entries(p.share).sort((a, b) => b[1] - a[1]).map(([k, v]) => `${k} ${ms(v)} (${((100 * v) / p.total).toFixed(0)} %)`);
  console.log(`  profile of one first champion select, ${p.tree} (${ms(p.t)} under the profiler): main thread busy ${ms(p.busy)}: ${parts.join(", ")}`);
  console.log(`    heaviest functions by own time: ${p.heaviest.map(([f, v]) => `${f} ${ms(v)}`).join("; ")}`);
}
for (const tree of trees) {
  const asked = tree.rounds.at(-1).first.asked;
  console.log(`  requests of the first champion select, ${tree.name}: ${Object.entries(asked).map(([c, n]) => `${c} ${n}`).join(", ")}`);
}
if (frameFirst.length) {
  const m = median(frameFirst);
  console.log(`  ${BASE}'s empty route frame, navigation to drawn, median of ${RUNS}: ${ms(m)} (${spread(frameFirst)}); ratio ${(median(champSelectFirst) / m).toFixed(1)}x`);
}
if (base) {
  console.log(`bundle against ${BASE}: JS ${growth(base.js, now.js)}, gzip ${growth(base.jsGz, now.jsGz)}`);
  console.log(`                 CSS ${growth(base.css, now.css)}, gzip ${growth(base.cssGz, now.cssGz)}`);
  console.log(`                 every file ${growth(base.all, now.all)}, gzip ${growth(base.allGz, now.allGz)}`);
}
