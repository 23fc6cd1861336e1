#!/usr/bin/env node
// The cost of the profile and tier list screens in the page, in headless
// Chromium on the bridge's double:
//   - a profile's first draw with 10 real matches, and each further page
//     (scroll to the end marker until its cards are drawn);
//   - the tier list with 850 rows (lane "all"): first draw, one sort click,
//     one search keystroke;
//   - the page's memory (JS heap after collection, DOM nodes) with a profile
//     scrolled through 5 pages;
//   - the champion-select page's first draw with the real 15.12.1 catalogues
//     and full matchup lists (buildsData.ts of the browser tests): from the
//     snapshot of a locked-in pick to the build, its matchups and the import
//     badge drawn, against the base revision's route frame reached by
//     navigation (run with --base 9e631a2, before the screens);
//   - bundle growth (JS, CSS, every file) against a base revision.
// Usage: bench/page_screens.mjs [--runs N] [--base REV|none] [--only champ-select]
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
const BASE = option("--base", "main");
const ONLY = option("--only", "");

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

// The double, with the tier list of 850 rows and a player with 50 games at hand.
const entry = join(work, "bench-double.ts");
writeFileSync(
  entry,
  `import ${JSON.stringify(join(web, "src/bridge/double/browser.ts"))};
import { largeTierList, profileMatches } from ${JSON.stringify(join(web, "src/bridge/double/profileFixtures.ts"))};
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

// The champion-select page's data at real size, bundled for node.
const dataEntry = join(work, "champ-select-data.ts");
writeFileSync(
  dataEntry,
  `export * from ${JSON.stringify(join(web, "e2e/buildsData.ts"))};\nexport { champSelectSnapshot } from ${JSON.stringify(join(web, "src/bridge/double/fixtures.ts"))};\n`,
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
const champSelectHandlers = `window.__double.setHandler("lolalytics_get_champion", (a) => ({ ...${JSON.stringify(D.realBuild(103, "Ahri"))}, queue: a.queue ?? "ranked", tier: a.tier, region: a.region, lane: a.lane ?? "middle" }));`;
const lockedIn = { ...D.champSelectSnapshot, championId: 103, pickLockedIn: true, canHoverChampion: false };

// The base revision: its shipped page for the bundle figures, and its page
// in the tests' mode with its own double for the route frame's draw.
let baseShipped = null;
let basePage = null;
let baseDoubleScript = null;
if (BASE !== "none") {
  const baseTree = join(work, "base");
  execFileSync("git", ["-C", repo, "worktree", "add", "--detach", "-q", baseTree, BASE]);
  try {
    symlinkSync(join(web, "node_modules"), join(baseTree, "web", "node_modules"));
    baseShipped = join(work, "base-dist");
    await build({ root: join(baseTree, "web"), mode: "production", logLevel: "error", build: { outDir: baseShipped, emptyOutDir: true, chunkSizeWarningLimit: 4096 } });
    basePage = join(work, "base-page");
    await build({ root: join(baseTree, "web"), mode: "e2e", logLevel: "error", build: { outDir: basePage, emptyOutDir: true, chunkSizeWarningLimit: 4096 } });
    await build({
      root: join(baseTree, "web"),
      configFile: false,
      logLevel: "error",
      build: {
        outDir: join(work, "base-double"),
        emptyOutDir: true,
        minify: false,
        chunkSizeWarningLimit: 4096,
        lib: { entry: join(baseTree, "web/src/bridge/double/browser.ts"), formats: ["iife"], name: "QuillmereBaseDouble", fileName: () => "double.js" },
      },
    });
    baseDoubleScript = readFileSync(join(work, "base-double", "double.js"), "utf8");
  } finally {
    execFileSync("git", ["-C", repo, "worktree", "remove", "--force", baseTree]);
  }
}

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".woff2": "font/woff2" };
async function serve(root) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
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

// Starts `act` in the page and times it until `done` holds, plus the frame that draws it.
function timed(p, act, done, arg) {
  return p.evaluate(
    ([actSrc, doneSrc, a]) =>
      new Promise((ok) => {
        const act = new Function("a", actSrc);
        const done = new Function("a", doneSrc);
        const t0 = performance.now();
        act(a);
        const poll = () => {
          if (done(a)) requestAnimationFrame(() => ok(performance.now() - t0));
          else requestAnimationFrame(poll);
        };
        poll();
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
// The champion-select page: from the snapshot of a locked-in Ahri on home
// (the redirect takes the page there) to the build panel, its matchups and
// the import badge drawn; the base's route frame from its navigation to the
// frame drawn. Interleaved, so drift hits both alike.
const champSelectFirst = [];
const frameFirst = [];
const champSelectDrawn =
  "return !!document.querySelector('[data-build-panel]') && document.querySelectorAll('[data-matchup-list] [data-matchup]').length >= 10 && !!document.querySelector('[data-import-badge]')";
for (let run = 0; run < RUNS + 1; run++) {
  const { context, page: p } = await open({ options: champSelectOptions, after: champSelectHandlers });
  const t = await timed(p, "window.__double.setSnapshot(a)", champSelectDrawn, lockedIn);
  await context.close();
  let f = null;
  if (baseServed) {
    const b = await open({ at: baseServed.url, script: baseDoubleScript });
    f = await timed(b.page, "window.__qmTest.navigate('/champ-select')", "return !!document.querySelector('[data-screen=ChampSelectPage]')");
    await b.context.close();
  }
  if (run > 0) {
    champSelectFirst.push(t);
    if (f !== null) frameFirst.push(f);
  }
}
await browser.close();
server.close();
baseServed?.server.close();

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
console.log(`champion select, locked-in snapshot to build, matchups and badge drawn, median of ${RUNS}: ${ms(median(champSelectFirst))} (${spread(champSelectFirst)})`);
if (frameFirst.length) {
  const m = median(frameFirst);
  console.log(`  ${BASE}'s empty route frame, navigation to drawn, median of ${RUNS}: ${ms(m)} (${spread(frameFirst)}); ratio ${(median(champSelectFirst) / m).toFixed(1)}x`);
}
if (base) {
  console.log(`bundle against ${BASE}: JS ${growth(base.js, now.js)}, gzip ${growth(base.jsGz, now.jsGz)}`);
  console.log(`                 CSS ${growth(base.css, now.css)}, gzip ${growth(base.cssGz, now.cssGz)}`);
  console.log(`                 every file ${growth(base.all, now.all)}, gzip ${growth(base.allGz, now.allGz)}`);
}
