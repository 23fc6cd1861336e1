// The production build's chunks: the first script, with every chunk it
// imports statically and every chunk the document preloads beside it, holds
// the frame and home and none of the screens entered later; each of those
// comes in a chunk of its own, fetched when needed (champion select's ahead
// of time). The entry itself stays small, so that the page's first call
// leaves before the browser reads the rest. No chunk holds test code, and
// the document draws the splash before any of them has loaded.
import type { OutputAsset, OutputChunk, RollupOutput } from "rollup";
import { build } from "vite";
import { beforeAll, describe, expect, it } from "vitest";

// web/, as a path ending in "/".
const web = decodeURIComponent(new URL("../../", import.meta.url).pathname);

// [path, the screen's module, feature folders the first script holds nothing of]
const laterScreens: [string, string, string[]][] = [
  ["/summoner-profile/:region/:gameName/:tagLine", "features/profile/SummonerProfilePage.tsx", []],
  ["/champion/:slug/:tier?/:lane?/:region?", "features/champion/ChampionPage.tsx", ["champion"]],
  ["/tierlist", "features/tierlist/TierListPage.tsx", ["tierlist"]],
  ["/settings", "features/settings/SettingsPage.tsx", ["settings"]],
  ["/champ-select", "features/champ-select/ChampSelectPage.tsx", ["champion", "draft", "import"]],
];

// What the first screen draws, so the check above cannot pass on a build
// whose module names it fails to read.
const firstScreen = ["features/profile/HomePage.tsx", "features/frame/TitleBar.tsx", "app/SplashScreen.tsx"];

let chunks: OutputChunk[] = [];
let entry: OutputChunk;
let indexHtml = "";
const start = new Set<string>();

/** A module's path below web/src (Rollup names a module by its absolute path). */
const name = (id: string) => id.split("?")[0].replace(`${web}src/`, "");

beforeAll(async () => {
  const out = (await build({ root: web, mode: "production", logLevel: "silent", build: { write: false } })) as RollupOutput;
  chunks = out.output.filter((o): o is OutputChunk => o.type === "chunk");
  indexHtml = String(out.output.find((o): o is OutputAsset => o.fileName === "index.html")!.source);
  const byFile = new Map(chunks.map((c) => [c.fileName, c]));
  const todo = chunks.filter((c) => c.isEntry);
  expect(todo).toHaveLength(1);
  entry = todo[0];
  const preloads = [...indexHtml.matchAll(/<link rel="modulepreload"[^>]* href="\/([^"]+)"/g)].map((m) => m[1]);
  for (const f of preloads) {
    expect(byFile.has(f), f).toBe(true);
    todo.push(byFile.get(f)!);
  }
  const seen = new Set<string>();
  while (todo.length) {
    const c = todo.pop()!;
    if (seen.has(c.fileName)) continue;
    seen.add(c.fileName);
    for (const id of c.moduleIds) start.add(name(id));
    todo.push(...c.imports.map((f) => byFile.get(f)!));
  }
}, 180_000);

// [what, a module id (absolute path, Rollup's "\0" ids too) that is of it]
const testCode: [string, (id: string) => boolean][] = [
  ["the page's tests (web/test)", (id) => id.startsWith(`${web}test/`)],
  ["the browser tests (web/e2e)", (id) => id.startsWith(`${web}e2e/`)],
  ["a unit test", (id) => /\.test\.[cm]?[jt]sx?$/.test(id)],
  ["the browser tests' hooks", (id) => /e2e-hooks|\/test\/e2e\./.test(id)],
  ["the bridge's double", (id) => /\/double\/|[dD]ouble\.[jt]sx?$/.test(id)],
];

describe("the production bundle", () => {
  it.each(testCode)("holds nothing of %s", (_, isOf) => {
    const all = chunks.flatMap((c) => c.moduleIds.map((id) => id.split("?")[0]));
    expect(all.length).toBeGreaterThan(100);
    expect(all.filter(isOf)).toEqual([]);
  });
});

describe("the page's first script", () => {
  it("sends the first call from an entry that holds no React", () => {
    const own = entry.moduleIds.map(name);
    expect(own).toContain("stores/files.ts");
    expect(own.filter((id) => /node_modules\/(react|react-dom)\//.test(id))).toEqual([]);
  });

  it("holds what the first screen draws", () => {
    for (const m of firstScreen) expect(start, m).toContain(m);
  });

  it.each(laterScreens)("leaves %s to a chunk of its own", (_, screen, features) => {
    expect(start, screen).not.toContain(screen);
    for (const f of features) expect([...start].filter((m) => m.startsWith(`features/${f}/`)), f).toEqual([]);
    const own = chunks.filter((c) => c.isDynamicEntry && c.moduleIds.some((id) => name(id) === screen));
    expect(own.map((c) => c.fileName)).toHaveLength(1);
  });
});

describe("the page's document", () => {
  it("draws the splash by itself, asks for its style sheet first, and has no script of its own for the policy to refuse", () => {
    const body = indexHtml.slice(indexHtml.indexOf("<body"));
    expect(body).toMatch(/^<body id="root"><div aria-hidden="true" data-splash="still"[^>]*>.*<svg .*data-part="wordmark"/s);
    // async: it runs as soon as it is in, not after the sheet and the first frame.
    expect(indexHtml.match(/<script\b[^>]*>/g)).toEqual([expect.stringMatching(/^<script type="module" async .* src="\/assets\/[^"]+\.js"/)]);
    expect(indexHtml.search(/<link rel="stylesheet"/)).toBeGreaterThan(0);
    expect(indexHtml.search(/<link rel="stylesheet"/)).toBeLessThan(indexHtml.search(/<script\b/));
  });
});
