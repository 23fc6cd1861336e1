#!/usr/bin/env node
// The cost of the profile and tier list screens in the page, in headless
// Chromium on the bridge's double:
//   - a profile's first draw with 10 real matches, and each further page
//     (scroll to the end marker until its cards are drawn);
//   - the tier list with 850 rows (lane "all"): first draw, one sort click,
//     one search keystroke;
//   - the page's memory (JS heap after collection, DOM nodes) with a profile
//     scrolled through 5 pages;
//   - bundle growth (JS, CSS) against a base revision.
// Usage: bench/page_screens.mjs [--runs N] [--base REV|none]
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

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".woff2": "font/woff2" };
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
  let file = join(page, path);
  if (!file.startsWith(page) || !existsSync(file) || statSync(file).isDirectory()) file = join(page, "index.html");
  res.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
  res.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const url = `http://127.0.0.1:${server.address().port}/`;

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
});

async function open() {
  const context = await browser.newContext({ viewport: { width: 1080, height: 720 } });
  await context.addInitScript({ content: `window.__QM_DOUBLE_OPTIONS__ = {};\n${doubleScript}` });
  const p = await context.newPage();
  await p.goto(url);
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
for (let run = 0; run < RUNS + 1; run++) {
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
await browser.close();
server.close();

function sizes(dir) {
  const out = { js: 0, css: 0, jsGz: 0, cssGz: 0 };
  const walk = (d) => {
    for (const e of readdirSync(d, { withFileTypes: true })) {
      const p = join(d, e.name);
      if (e.isDirectory()) walk(p);
      else {
        const bytes = readFileSync(p);
        if (e.name.endsWith(".js")) (out.js += bytes.length), (out.jsGz += gzipSync(bytes).length);
        else if (e.name.endsWith(".css")) (out.css += bytes.length), (out.cssGz += gzipSync(bytes).length);
      }
    }
  };
  walk(dir);
  return out;
}
let base = null;
if (BASE !== "none") {
  const baseTree = join(work, "base");
  execFileSync("git", ["-C", repo, "worktree", "add", "--detach", "-q", baseTree, BASE]);
  try {
    symlinkSync(join(web, "node_modules"), join(baseTree, "web", "node_modules"));
    await build({ root: join(baseTree, "web"), mode: "production", logLevel: "error", build: { outDir: join(work, "base-dist"), emptyOutDir: true, chunkSizeWarningLimit: 4096 } });
    base = sizes(join(work, "base-dist"));
  } finally {
    execFileSync("git", ["-C", repo, "worktree", "remove", "--force", baseTree]);
  }
}
const now = sizes(shipped);
const kib = (b) => `${(b / 1024).toFixed(1)} KiB`;
const growth = (a, b) => `${kib(b)} (was ${kib(a)}, ${b >= a ? "+" : ""}${kib(b - a)})`;

console.log(`profile, first draw of 10 real matches, median of ${RUNS}: ${ms(median(profileFirst))}`);
console.log(`profile, each further page (pages 2 to 5), medians: ${[0, 1, 2, 3].map((i) => ms(median(furtherPages.map((p) => p[i])))).join(", ")}`);
console.log(`tier list of 850 rows, median of ${RUNS}: first draw ${ms(median(tierFirst))}, sort click ${ms(median(sortClick))}, search keystroke ${ms(median(keystroke))}`);
console.log(`profile scrolled through 5 pages (50 cards): JS heap ${kib(memory.heap)} after collection, ${memory.nodes} elements`);
if (base) {
  console.log(`bundle against ${BASE}: JS ${growth(base.js, now.js)}, gzip ${growth(base.jsGz, now.jsGz)}`);
  console.log(`                 CSS ${growth(base.css, now.css)}, gzip ${growth(base.cssGz, now.cssGz)}`);
}
