#!/usr/bin/env node
// The draft analysis' cost in the page:
//   - one full derivation (lane inference of both teams, reply checks, pick
//     suggestions, team comparison, opponent item ranking, champion pool) for
//     a five-against-five draft with a 40-champion pool and real-sized
//     replies, as a ratio to JSON.parse of the same replies in the same run;
//   - over the scripted draft of the double (bans, ten picks, a lane swap, a
//     hover, lock-in) in headless Chromium: relay calls per step by command,
//     the peak of limited calls in flight, and derivations per step.
// Usage: bench/page_draft.mjs [--runs N] [--no-browser]
// (run from anywhere; it uses web/node_modules and /usr/bin/chromium).
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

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
const RUNS = Number(option("--runs", "200"));

// The rules and the double's draft, bundled for node.
const tmp = mkdtempSync(join(tmpdir(), "qm-draft-bench-"));
const entry = join(tmp, "entry.ts");
const { writeFileSync } = await import("node:fs");
writeFileSync(
  entry,
  `export * from ${JSON.stringify(join(web, "src/features/draft/rules.ts"))};\nexport * from ${JSON.stringify(join(web, "test/double/draftWorld.ts"))};\nexport { currentSummoner } from ${JSON.stringify(join(web, "test/double/fixtures.ts"))};\n`,
);
execFileSync(join(web, "node_modules/.bin/esbuild"), [entry, "--bundle", "--platform=node", "--format=esm", "--log-level=warning", `--outfile=${join(tmp, "rules.mjs")}`]);
const R = await import(pathToFileURL(join(tmp, "rules.mjs")).href);

const last = R.fullDraftSteps.at(-1).snapshot;
const tier = "emerald_plus";
const region = "global";
const champions = new Map(R.draftChampionList.map((c) => [c.id, c]));
const slug = (id) => champions.get(id).slug;

// Replies as the relay sends them: text.
const roles = R.draftRoles;
const texts = {
  tierLists: roles.map((lane) => JSON.stringify(R.draftTierList({ tier, region, lane }))),
  stats: [],
  synergy: [],
  opponents: [],
  matches: JSON.stringify(R.draftMatches),
};
function gatherTexts() {
  const rows = roles.flatMap((lane) => R.draftTierList({ tier, region, lane }).champions);
  const enemies = R.inferLanes(last.enemyPicks, rows);
  const mates = R.inferLanes(last.allyPicks, rows, "middle");
  texts.stats = [...enemies, ...mates, { championId: last.championId, lane: "middle" }].map((p) =>
    JSON.stringify(R.draftChampion({ slug: slug(p.championId), queue: "ranked", tier, region, lane: p.lane })),
  );
  texts.synergy = mates.map((m) => JSON.stringify(R.draftSynergy({ request: { slug: slug(m.championId), tier, region, lane: m.lane, patch: R.DRAFT_PATCH } })));
  texts.opponents = enemies.map((e) =>
    JSON.stringify(
      R.draftOpponentBuild({ request: { slug: slug(last.championId), opponent: slug(e.championId), tier, region: "global", lane: "middle", opponentLane: e.lane, patch: R.DRAFT_PATCH } }),
    ),
  );
}
gatherTexts();
const allTexts = [...texts.tierLists, ...texts.stats, ...texts.synergy, ...texts.opponents, texts.matches];
const bytes = allTexts.reduce((s, t) => s + t.length, 0);

const parseAll = () => allTexts.map((t) => JSON.parse(t));

function derive(parsed) {
  const [t0, t1, t2, t3, t4, ...rest] = parsed;
  const tierLists = [t0, t1, t2, t3, t4];
  const stats = rest.slice(0, 10);
  const synergy = rest.slice(10, 14);
  const opponents = rest.slice(14, 19);
  const matches = rest[19];
  const patch = tierLists[2].patch;
  const rows = tierLists.flatMap((t) => (t.patch === patch ? t.champions : []));
  const pool = R.championPoolFromMatches(matches, R.currentSummoner.puuid, "middle");
  const enemies = R.inferLanes(last.enemyPicks, rows).map((p, i) => (R.isStatsFor(stats[i], p, tier, region, patch) ? { ...p, data: stats[i] } : p));
  const mates = R.inferLanes(last.allyPicks, rows, "middle").map((p, i) => {
    const data = R.isStatsFor(stats[5 + i], p, tier, region, patch) ? stats[5 + i] : undefined;
    const req = { champion: champions.get(p.championId), lane: p.lane, tier, region, patch };
    return { ...p, data, synergy: R.isSynergyFor(synergy[i], req) ? synergy[i] : undefined };
  });
  const own = { cellId: 2, championId: last.championId, assignedPosition: "middle", lane: "middle", data: stats[9] };
  const suggestions = R.scoreSuggestions({
    role: "middle", rows, champions, enemies, allies: mates, pool, favorableOnly: false,
    unavailableIds: last.unavailableChampionIds, pickableIds: last.pickableChampionIds,
  });
  const comparison = R.compareTeams([...mates, own], enemies, rows);
  const base = { champion: champions.get(last.championId), lane: "middle", tier, region: "global", patch };
  const items = R.aggregateOpponentItems(base, enemies.map((e, i) => ({ opponent: champions.get(e.championId), opponentLane: e.lane, data: opponents[i] })));
  return { suggestions, comparison, items, pool };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const time = (f) => {
  const t = process.hrtime.bigint();
  f();
  return Number(process.hrtime.bigint() - t) / 1e6;
};
const parsed = parseAll();
const check = derive(parsed);
if (check.suggestions.length !== 8 || check.comparison.estimate === null || check.items.length !== 6 || check.pool.length !== 40) {
  throw new Error(`unexpected derivation: ${check.suggestions.length} suggestions, estimate ${check.comparison.estimate}, ${check.items.length} slots, pool ${check.pool.length}`);
}
for (let i = 0; i < 30; i++) {
  parseAll();
  derive(parsed);
}
const parseMs = [];
const deriveMs = [];
for (let i = 0; i < RUNS; i++) {
  parseMs.push(time(parseAll));
  deriveMs.push(time(() => derive(parsed)));
}
const mp = median(parseMs);
const md = median(deriveMs);
console.log(`replies: ${allTexts.length} documents, ${(bytes / 1024).toFixed(0)} KiB of JSON`);
console.log(`JSON.parse of them: median ${mp.toFixed(3)} ms; one full derivation: median ${md.toFixed(3)} ms; ratio ${(md / mp).toFixed(2)} (${RUNS} runs)`);
rmSync(tmp, { recursive: true, force: true });

if (args.includes("--no-browser")) process.exit(0);

// ---- the scripted draft in Chromium
const playwright = await load("playwright-core");
const { chromium } = playwright.chromium ? playwright : playwright.default;
const { createServer } = await load("vite");
const server = await createServer({ root: web, configFile: join(web, "vite.config.ts"), logLevel: "error", server: { host: "127.0.0.1", port: 0, strictPort: false, hmr: false } });
await server.listen();
const origin = `http://127.0.0.1:${server.httpServer.address().port}`;
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking"] });
try {
  const page = await (await browser.newContext({ viewport: { width: 1000, height: 1400 } })).newPage();
  // Relay latency as a slow relay gives it, so that requests overlap.
  const options = { latency: { lolalytics_get_champion_synergy: 120, lolalytics_get_opponent_build: 120, lolalytics_get_champion: 60, lolalytics_get_tierlist: 60 } };
  await page.goto(`${origin}/test/pages/draft/page.html#${encodeURIComponent(JSON.stringify(options))}`);
  await page.waitForFunction(() => window.__draft !== undefined && window.__double?.listening("champ-select:update"));
  const STATS = ["lolalytics_list_champions", "lolalytics_get_tierlist", "lolalytics_get_champion", "lolalytics_get_champion_synergy", "lolalytics_get_opponent_build", "api_get_matches_by_puuid"];
  await page.evaluate((stats) => {
    const d = window.__double;
    const w = window;
    w.__flight = 0;
    w.__peak = 0;
    const limited = ["lolalytics_get_champion_synergy", "lolalytics_get_opponent_build"];
    const original = d.transport.invoke.bind(d.transport);
    d.transport.invoke = (cmd, a) => {
      if (!limited.includes(cmd)) return original(cmd, a);
      w.__flight += 1;
      w.__peak = Math.max(w.__peak, w.__flight);
      return original(cmd, a).finally(() => (w.__flight -= 1));
    };
    void stats;
  }, STATS);
  const quiet = async () => {
    // Settled: nothing limited in flight and no new call for 400 ms.
    let n = -1;
    for (;;) {
      const now = await page.evaluate(() => ({ calls: window.__double.calls.length, flight: window.__flight }));
      if (now.calls === n && now.flight === 0) return;
      n = now.calls;
      await page.waitForTimeout(400);
    }
  };
  const rows = [];
  let seen = 0;
  let derivedBefore = await page.evaluate(() => window.__draft.derivations());
  const steps = R.fullDraftSteps.filter((s) => s.name !== "start");
  for (const { name, snapshot } of [{ name: "start", snapshot: R.fullDraftSteps[0].snapshot }, ...steps, { name: "spells only", snapshot: { ...steps.at(-1).snapshot, spell1Id: 12 } }]) {
    await page.evaluate((s) => window.__double.setSnapshot(s), snapshot);
    await quiet();
    const calls = await page.evaluate(() => window.__double.calls);
    const fresh = calls.slice(seen).filter((c) => STATS.includes(c.cmd));
    seen = calls.length;
    const derived = await page.evaluate(() => window.__draft.derivations());
    const by = {};
    for (const c of fresh) by[c.cmd.replace(/^lolalytics_get_|^lolalytics_|^api_get_/, "")] = (by[c.cmd.replace(/^lolalytics_get_|^lolalytics_|^api_get_/, "")] ?? 0) + 1;
    rows.push({ step: name, calls: fresh.length, ...by, derivations: derived - derivedBefore });
    derivedBefore = derived;
  }
  const peak = await page.evaluate(() => window.__peak);
  console.table(rows);
  console.log(`relay calls in all: ${rows.reduce((s, r) => s + r.calls, 0)}; peak of opponent-build and synergy calls in flight: ${peak}`);
} finally {
  await browser.close();
  await server.close();
}
