// Builds the page in the tests' mode (its entry test/e2e.tsx), the test
// pages under test/pages, and the double as one classic script, into a
// temporary folder that the test files serve and inject.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";
import type { TestProject } from "vitest/node";

declare module "vitest" {
  export interface ProvidedContext {
    e2eDir: string;
  }
}

/** The pages under test/pages that test files open by these paths, relative to web/. */
export const TEST_PAGES = ["test/pages/controls/page.html", "test/pages/draft/page.html", "test/pages/images/page.html"];

export default async function setup(project: TestProject) {
  const web = resolve(import.meta.dirname, "..");
  const dir = mkdtempSync(join(tmpdir(), "qm-e2e-"));
  // Vitest runs with NODE_ENV=test, which Vite's build keeps: the pages would
  // get React's development build, several times slower to draw than what the
  // program ships, so that a busy machine reached the waits' limit drawing the
  // champion screens. The pages are built as the program's page is.
  const nodeEnv = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  try {
    await buildPages(web, dir);
  } finally {
    if (nodeEnv === undefined) delete process.env.NODE_ENV;
    else process.env.NODE_ENV = nodeEnv;
  }
  project.provide("e2eDir", dir);
  return () => rmSync(dir, { recursive: true, force: true });
}

async function buildPages(web: string, dir: string) {
  await build({ root: web, mode: "e2e", logLevel: "warn", build: { outDir: join(dir, "page"), emptyOutDir: true, chunkSizeWarningLimit: 2048 } });
  // The test pages, built once here: a development server would
  // transform a few hundred modules for each file's first load, which takes
  // longer than any wait's limit on a busy machine. One build each, so that
  // no code is shared between them: a shared chunk would run before the
  // entry's own first imports, which set up what the shared code reads.
  for (const page of TEST_PAGES) {
    await build({
      root: web,
      mode: "e2e",
      logLevel: "warn",
      build: {
        outDir: join(dir, "sources"),
        emptyOutDir: false,
        chunkSizeWarningLimit: 2048,
        rollupOptions: { input: join(web, page) },
      },
    });
  }
  await build({
    root: web,
    configFile: false,
    logLevel: "warn",
    build: {
      outDir: join(dir, "double"),
      emptyOutDir: true,
      minify: false,
      chunkSizeWarningLimit: 2048,
      lib: { entry: join(web, "test/double/browser.ts"), formats: ["iife"], name: "QuillmereDouble", fileName: () => "double.js" },
    },
  });
}
