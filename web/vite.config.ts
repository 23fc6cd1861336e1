import { defineConfig, type Plugin } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { firstFrame } from "./plugins/firstFrame";

// The build output is embedded into the desktop program, so every file must be
// a real file (no inlined data: URLs for fonts) and nothing may come from a
// remote origin.
const featureModule = /\/src\/features\/[^?]*\.tsx?$/;

const PAGE_ENTRY = '<script type="module" src="/src/main.tsx"></script>';
const TEST_ENTRY = '<script type="module" src="/test/e2e.tsx"></script>';

/**
 * The browser tests' build ("e2e" mode) is the program's document with its
 * own entry (test/e2e.tsx), which starts the real page with the tests' hooks;
 * src/main.tsx, and so every other build, holds nothing of the tests.
 */
function testEntry(): Plugin {
  return {
    name: "quillmere-test-entry",
    transformIndexHtml: {
      order: "pre",
      handler(html, ctx) {
        if (ctx.path !== "/index.html") return html;
        if (!html.includes(PAGE_ENTRY)) throw new Error(`index.html has no ${PAGE_ENTRY} for the tests' build to replace`);
        return html.replace(PAGE_ENTRY, TEST_ENTRY);
      },
    },
  };
}

/**
 * The page's entry is its smallest script: it sends the first call to the
 * program, then imports the page's start. The document preloads the start's
 * chunk (with every chunk that one imports), so the browser fetches it beside
 * the entry instead of once the entry has run. Nothing to do where the start
 * lies in the entry itself (the browser tests' build).
 *
 * Where it does, the entry is also `async`: a module script that is not waits for the
 * document's style sheet, and so for the first frame the document draws
 * (web/plugins/firstFrame.ts), before it runs; the first call then left some
 * 40 ms later (bench/window_startup). The entry touches no element; the
 * start waits for the document to be parsed (web/src/main.tsx).
 */
function preloadStart(): Plugin {
  return {
    name: "quillmere-preload-start",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(html, ctx) {
        const bundle = ctx.bundle;
        if (!bundle) return html;
        const files: string[] = [];
        const add = (file: string) => {
          const c = bundle[file];
          if (files.includes(file) || c?.type !== "chunk" || c.isEntry) return;
          files.push(file);
          c.imports.forEach(add);
        };
        for (const c of Object.values(bundle)) {
          if (c.type === "chunk" && c.isDynamicEntry && c.moduleIds.some((id) => id.endsWith("/src/app/start.tsx"))) add(c.fileName);
        }
        if (files.length === 0) return html;
        const entry = /<script type="module"(?= crossorigin src="\/assets\/)/;
        if (!entry.test(html)) throw new Error("the built document has no entry script to run as soon as it is in");
        return {
          html: html.replace(entry, '<script type="module" async'),
          tags: files.map((f) => ({ tag: "link", attrs: { rel: "modulepreload", crossorigin: true, href: `/${f}` }, injectTo: "head" as const })),
        };
      },
    },
  };
}

export default defineConfig(({ mode }) => ({
  plugins: [react(), tailwindcss(), preloadStart(), ...firstFrame(), ...(mode === "e2e" ? [testEntry()] : [])],
  clearScreen: false,
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // One style sheet, linked by the document: the start's chunk is imported
    // from the entry, and a sheet of its own would be fetched only then, with
    // the start waiting on it.
    cssCodeSplit: false,
    target: "safari16",
    rollupOptions: {
      // A screen's module is part of a script only when that script uses
      // what it exports. Without this, a module whose top level calls
      // anything (a memo, a collator) would be pulled into the first script
      // merely by lying below a feature's index that the first script
      // imports, so the screens the first script never draws would load
      // with it. The browser tests' own pages (test/pages) lie outside and
      // keep their imports for effect.
      treeshake: { moduleSideEffects: (id) => !featureModule.test(id) },
    },
  },
  // Every character outside ASCII written as an escape: one such character
  // anywhere makes WebKit hold the whole script as 16-bit text, twice the
  // memory of the 8-bit text it keeps otherwise, for as long as the page runs.
  esbuild: {
    charset: "ascii",
  },
  // Components render in jsdom; rules and hooks-free logic run in Node, where
  // a file starts in milliseconds instead of the seconds jsdom takes to set up
  // (a .ts test that needs the DOM says so in its first line).
  test: {
    projects: [
      { extends: true, test: { name: "dom", environment: "jsdom", include: ["src/**/*.test.tsx"] } },
      { extends: true, test: { name: "logic", environment: "node", include: ["src/**/*.test.ts", "eslint/**/*.test.js"] } },
    ],
  },
}));
