// Builds the page in the tests' mode and the double as one classic script,
// both into a temporary folder that the test files serve and inject.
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

export default async function setup(project: TestProject) {
  const web = resolve(import.meta.dirname, "..");
  const dir = mkdtempSync(join(tmpdir(), "qm-e2e-"));
  await build({ root: web, mode: "e2e", logLevel: "warn", build: { outDir: join(dir, "page"), emptyOutDir: true, chunkSizeWarningLimit: 2048 } });
  await build({
    root: web,
    configFile: false,
    logLevel: "warn",
    build: {
      outDir: join(dir, "double"),
      emptyOutDir: true,
      minify: false,
      chunkSizeWarningLimit: 2048,
      lib: { entry: join(web, "src/bridge/double/browser.ts"), formats: ["iife"], name: "QuillmereDouble", fileName: () => "double.js" },
    },
  });
  project.provide("e2eDir", dir);
  return () => rmSync(dir, { recursive: true, force: true });
}
