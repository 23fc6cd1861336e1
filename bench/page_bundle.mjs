#!/usr/bin/env node
// The page's production build by chunk: each script's size (and gzip), and
// whether the window loads it at start (the first script, every chunk the
// document preloads beside it and every chunk those import statically, parsed
// before the first screen) or later, when a screen that needs it is entered. With --base REV the same for that
// revision, built in this run from a worktree of it.
// Usage: bench/page_bundle.mjs [--base REV|none]
// (run from anywhere; it uses web/node_modules).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, symlinkSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "..");
const web = join(repo, "web");
const require = createRequire(join(web, "package.json"));
const { build } = await import(pathToFileURL(require.resolve("vite")).href);

const args = process.argv.slice(2);
const i = args.indexOf("--base");
const BASE = i >= 0 ? args[i + 1] : "none";

/** The chunks of `root`'s production build, from its manifest. */
async function chunks(root, outDir) {
  await build({ root, logLevel: "warn", build: { outDir, emptyOutDir: true, manifest: true, chunkSizeWarningLimit: 4096 } });
  const manifest = JSON.parse(readFileSync(join(outDir, ".vite/manifest.json"), "utf8"));
  const entry = Object.keys(manifest).find((k) => manifest[k].isEntry);
  const atStart = new Set();
  const html = readFileSync(join(outDir, "index.html"), "utf8");
  const preloaded = [...html.matchAll(/<link rel="modulepreload"[^>]* href="\/([^"]+)"/g)].map((m) => m[1]);
  const todo = [entry, ...Object.keys(manifest).filter((k) => preloaded.includes(manifest[k].file))];
  while (todo.length) {
    const k = todo.pop();
    if (atStart.has(k)) continue;
    atStart.add(k);
    todo.push(...(manifest[k].imports ?? []));
  }
  const files = new Map();
  const add = (file, start) => {
    const bytes = readFileSync(join(outDir, file));
    const known = files.get(file);
    files.set(file, { file, start: start || (known?.start ?? false), bytes: bytes.length, gzip: gzipSync(bytes).length });
  };
  // Scripts and style sheets only: the fonts and images come with the style sheet or a screen's drawing.
  for (const [k, m] of Object.entries(manifest)) {
    if (m.file.endsWith(".js")) add(m.file, atStart.has(k));
    for (const css of m.css ?? []) add(css, atStart.has(k));
  }
  return [...files.values()].sort((a, b) => Number(b.start) - Number(a.start) || b.bytes - a.bytes);
}

const kib = (n) => (n / 1024).toFixed(1).padStart(7);

function report(title, list) {
  console.log(`${title}:`);
  for (const c of list) console.log(`  ${c.start ? "start    " : "on demand"} ${kib(c.bytes)} KiB  gzip ${kib(c.gzip)} KiB  ${c.file}`);
  const sum = (f) => list.filter(f).reduce((a, c) => [a[0] + c.bytes, a[1] + c.gzip], [0, 0]);
  const js = (c) => c.file.endsWith(".js");
  const [sb, sg] = sum((c) => js(c) && c.start);
  const [ab, ag] = sum(js);
  console.log(`  JS parsed before the first screen: ${kib(sb)} KiB (gzip ${kib(sg)} KiB) of ${kib(ab)} KiB (gzip ${kib(ag)} KiB) in ${list.filter(js).length} scripts`);
  return sb;
}

const work = mkdtempSync(join(tmpdir(), "qm-bundle-"));
try {
  const now = report("this tree", await chunks(web, join(work, "now")));
  if (BASE !== "none") {
    const tree = join(work, "base");
    execFileSync("git", ["-C", repo, "worktree", "add", "--detach", "-q", tree, BASE]);
    try {
      symlinkSync(join(web, "node_modules"), join(tree, "web", "node_modules"));
      const base = report(BASE, await chunks(join(tree, "web"), join(work, "base-dist")));
      console.log(`JS at start against ${BASE}: ${(now / base).toFixed(2)}x`);
    } finally {
      execFileSync("git", ["-C", repo, "worktree", "remove", "--force", tree]);
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
