#!/usr/bin/env node
// The window frame's cost in the page, in headless Chromium on the bridge's
// double with 170 champions and 8 recent searches:
//   - first draw of the page with its frame, as a ratio to the same page
//     built without the frame (the runtime alone), both measured in this run;
//   - keystroke in the search field to the list drawn;
//   - bundle growth (JS, CSS, font bytes) against a base revision.
// Usage: bench/page_frame.mjs [--runs N] [--base REV|none] [--screenshots DIR] [--no-blur]
// (--no-blur takes every backdrop blur away: what the glass costs a renderer
// without compositing, as headless Chromium's software one.)
// (run from anywhere; it uses web/node_modules and /usr/bin/chromium).
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from "node:fs";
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
const RUNS = Number(option("--runs", "15"));
const BASE = option("--base", "main");
const SHOTS = option("--screenshots", "");
const NO_BLUR = args.includes("--no-blur");

const data = JSON.parse(readFileSync(join(web, "e2e/data/frame.json"), "utf8"));
const doubleOptions = {
  values: { lolalytics_list_champions: data.champions },
  files: { "settings.json": { recentSearches: data.recentSearches } },
  connected: true,
};

const { build } = await load("vite");
const playwright = await load("playwright-core");
const { chromium } = playwright.chromium ? playwright : playwright.default;

const work = mkdtempSync(join(tmpdir(), "qm-frame-bench-"));
process.on("exit", () => rmSync(work, { recursive: true, force: true }));

async function buildPage(root, outDir, extra = {}) {
  await build({ root, mode: "production", logLevel: "error", build: { outDir, emptyOutDir: true, chunkSizeWarningLimit: 4096 }, ...extra });
}

// The page as it ships, and the same page with the frame's two pieces drawn as nothing.
const framed = join(work, "framed");
const bare = join(work, "bare");
const stub = join(work, "frame-stub.tsx");
writeFileSync(stub, "export const TitleBar = () => null;\nexport const TopNav = () => null;\n");
await buildPage(web, framed);
await buildPage(web, bare, { resolve: { alias: [{ find: /^.*\/features\/frame$/, replacement: stub }] } });
await build({
  root: web,
  configFile: false,
  logLevel: "error",
  build: {
    outDir: join(work, "double"),
    emptyOutDir: true,
    minify: false,
    lib: { entry: join(web, "test/double/browser.ts"), formats: ["iife"], name: "QuillmereDouble", fileName: () => "double.js" },
  },
});
const doubleScript = readFileSync(join(work, "double", "double.js"), "utf8");

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".woff2": "font/woff2" };
function serve(root) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    let file = join(root, path);
    if (!file.startsWith(root) || !existsSync(file) || statSync(file).isDirectory()) file = join(root, "index.html");
    res.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, "127.0.0.1", () => ok({ url: `http://127.0.0.1:${server.address().port}/`, server })));
}

const noBlur = `document.addEventListener("DOMContentLoaded", () => {
    const s = document.createElement("style");
    s.textContent = "* { backdrop-filter: none !important; -webkit-backdrop-filter: none !important; }";
    document.head.append(s);
  });`;

// The first paint with content: the root's first drawing (its splash and,
// on the framed page, the frame beneath it), as the browser timed it.
const firstDraw = `
  window.__firstDraw = null;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.name === "first-contentful-paint") window.__firstDraw = e.startTime;
  }).observe({ type: "paint", buffered: true });`;

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
});

async function open(url, width = 1080, height = 720, before = "") {
  const context = await browser.newContext({ viewport: { width, height } });
  await context.addInitScript({
    content: `for (const k of ["webdriver", "userAgentData"]) Object.defineProperty(Navigator.prototype, k, { get: () => undefined });
window.__QM_DOUBLE_OPTIONS__ = ${JSON.stringify(doubleOptions)};\n${doubleScript}\n${firstDraw}\n${NO_BLUR ? noBlur : ""}\n${before}`,
  });
  const page = await context.newPage();
  await page.goto(url);
  return { context, page };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (x) => `${x.toFixed(1)} ms`;

const framedServer = await serve(framed);
const bareServer = await serve(bare);

// --- first draw -------------------------------------------------------------
const draws = { framed: [], bare: [] };
for (let i = 0; i < RUNS + 1; i++) {
  for (const [name, server] of i % 2 ? [["framed", framedServer], ["bare", bareServer]] : [["bare", bareServer], ["framed", framedServer]]) {
    const { context, page } = await open(server.url);
    await page.waitForFunction(() => window.__firstDraw !== null);
    if (name === "framed") await page.waitForSelector("[data-title-bar]");
    const t = await page.evaluate(() => window.__firstDraw);
    // The first pair warms the browser's caches up and is not counted.
    if (i > 0) draws[name].push(t);
    await context.close();
  }
}

// --- keystroke to list drawn -----------------------------------------------
const keystrokes = [];
{
  const { context, page } = await open(framedServer.url);
  await page.waitForSelector("[data-title-bar] input[role=combobox]");
  // The champion list is in: a letter lists champions.
  await page.waitForFunction(() => window.__double.calls.some((c) => c.cmd === "lolalytics_list_champions"));
  await page.click("input[role=combobox]");
  await page.waitForSelector("#player-search-listbox:not([hidden])");
  await page.evaluate(() => {
    const list = document.getElementById("player-search-listbox");
    window.__keys = [];
    let pressed = null;
    document.addEventListener("keydown", () => (pressed = performance.now()), true);
    new MutationObserver(() => {
      if (pressed === null) return;
      const at = pressed;
      const changed = performance.now() - at;
      pressed = null;
      // The list is drawn in the frame after the change.
      requestAnimationFrame(() => window.__keys.push([changed, performance.now() - at]));
    }).observe(list, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  const text = "ahri";
  for (let round = 0; round < Math.max(3, Math.ceil(RUNS / 4)); round++) {
    for (const key of [...text, ...text.split("").map(() => "Backspace")]) {
      const before = await page.evaluate(() => window.__keys.length);
      await page.keyboard.press(key);
      await page.waitForFunction((n) => window.__keys.length > n, before);
    }
  }
  keystrokes.push(...(await page.evaluate(() => window.__keys)));
  await context.close();
}

// --- screenshots --------------------------------------------------------------
if (SHOTS) {
  mkdirSync(SHOTS, { recursive: true });
  const accounts = [
    { puuid: "p".repeat(78), gameName: "Quill Tester", tagLine: "EUW", region: "EUW1", profileIconId: 4568, summonerLevel: 187, lastSeenAt: 2 },
    { puuid: "q".repeat(78), gameName: "Second Account", tagLine: "4242", region: "NA1", profileIconId: 29, summonerLevel: 44, lastSeenAt: 1 },
  ];
  const reconnecting = {
    phase: "Reconnect", queueId: 420, gameMode: "CLASSIC", localCellId: 2, championId: 103, championPickIntent: 0,
    canHoverChampion: false, pickLockedIn: true, assignedPosition: "middle", spell1Id: 4, spell2Id: 14, enemyPicks: [],
    allyPicks: [], bannedChampionIds: [], myTeamBans: [], theirTeamBans: [], unavailableChampionIds: [], pickableChampionIds: null,
  };
  for (const width of [1080, 860]) {
    const { context, page } = await open(framedServer.url, width, 720);
    await page.evaluate((a) => {
      window.__double.setValue("lcu_get_current_summoner", { puuid: a[0].puuid, gameName: a[0].gameName, tagLine: a[0].tagLine, summonerLevel: 187, profileIconId: 4568 });
    }, accounts);
    await page.waitForFunction(() => !document.querySelector("[data-splash]"), undefined, { timeout: 10_000 });
    await page.screenshot({ path: join(SHOTS, `frame-${width}-idle.png`) });
    await page.evaluate((s) => window.__double.emit("champ-select:update", s), reconnecting);
    await page.waitForSelector("[data-game-status=active]");
    await page.click("input[role=combobox]");
    await page.keyboard.type("a");
    await page.screenshot({ path: join(SHOTS, `frame-${width}-search.png`) });
    await page.keyboard.press("Escape");
    await context.close();
  }
  // Two saved accounts, the popover open, the content scrolled.
  const withAccounts = await browser.newContext({ viewport: { width: 860, height: 720 } });
  await withAccounts.addInitScript({
    content: `window.__QM_DOUBLE_OPTIONS__ = ${JSON.stringify({ ...doubleOptions, connected: false, files: { ...doubleOptions.files, "accounts.json": { accounts, currentPuuid: accounts[1].puuid } } })};\n${doubleScript}`,
  });
  const p2 = await withAccounts.newPage();
  await p2.goto(framedServer.url);
  await p2.waitForFunction(() => !document.querySelector("[data-splash]"), undefined, { timeout: 10_000 });
  await p2.evaluate(() => {
    const filler = document.createElement("div");
    filler.style.height = "2000px";
    document.querySelector("main").append(filler);
    document.querySelector("[data-scroll-root]").scrollTop = 300;
  });
  await p2.waitForSelector("nav[data-scrolled=true]");
  await p2.click("[data-account-switcher=many]");
  await p2.waitForSelector("[data-account-row]");
  await p2.waitForTimeout(400);
  await p2.screenshot({ path: join(SHOTS, "frame-860-accounts-scrolled.png") });
  await withAccounts.close();
}

await browser.close();
framedServer.server.close();
bareServer.server.close();

// --- bundle growth --------------------------------------------------------------
function sizes(dir) {
  const out = { js: 0, css: 0, fonts: 0, jsGz: 0, cssGz: 0, fontFiles: 0 };
  const walk = (d) => {
    for (const e of readdirSync(d, { withFileTypes: true })) {
      const p = join(d, e.name);
      if (e.isDirectory()) walk(p);
      else {
        const bytes = readFileSync(p);
        const ext = extname(e.name);
        if (ext === ".js") (out.js += bytes.length), (out.jsGz += gzipSync(bytes).length);
        else if (ext === ".css") (out.css += bytes.length), (out.cssGz += gzipSync(bytes).length);
        else if ([".woff2", ".woff", ".ttf", ".otf"].includes(ext)) (out.fonts += bytes.length), (out.fontFiles += 1);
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
    await buildPage(join(baseTree, "web"), join(work, "base-dist"));
    base = sizes(join(work, "base-dist"));
  } finally {
    execFileSync("git", ["-C", repo, "worktree", "remove", "--force", baseTree]);
  }
}
const now = sizes(framed);

const kib = (b) => `${(b / 1024).toFixed(1)} KiB`;
const growth = (a, b) => `${kib(b)} (was ${kib(a)}, ${b >= a ? "+" : ""}${kib(b - a)})`;
if (NO_BLUR) console.log("(every backdrop blur taken away)");
console.log(`first draw, median of ${RUNS}: with the frame ${ms(median(draws.framed))}, runtime alone ${ms(median(draws.bare))}, ratio ${(median(draws.framed) / median(draws.bare)).toFixed(2)}`);
const drawn = keystrokes.map(([, d]) => d);
console.log(
  `keystroke to list drawn, median of ${keystrokes.length}: ${ms(median(drawn))} (max ${ms(Math.max(...drawn))}); ` +
    `to the list changed in the document: ${ms(median(keystrokes.map(([c]) => c)))}`,
);
if (base) {
console.log(`bundle against ${BASE}: JS ${growth(base.js, now.js)}, gzip ${growth(base.jsGz, now.jsGz)}`);
console.log(`                 CSS ${growth(base.css, now.css)}, gzip ${growth(base.cssGz, now.cssGz)}`);
console.log(`                 fonts ${growth(base.fonts, now.fonts)}, files ${base.fontFiles} → ${now.fontFiles}`);
}
if (SHOTS) console.log(`screenshots in ${SHOTS}`);
