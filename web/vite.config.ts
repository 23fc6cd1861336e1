import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The build output is embedded into the desktop program, so every file must be
// a real file (no inlined data: URLs for fonts) and nothing may come from a
// remote origin.
const featureModule = /\/src\/features\/(?![^?]*\/browser\/)[^?]*\.tsx?$/;

export default defineConfig({
  plugins: [react(), tailwindcss()],
  clearScreen: false,
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    target: "safari16",
    rollupOptions: {
      // A screen's module is part of a script only when that script uses
      // what it exports. Without this, a module whose top level calls
      // anything (a memo, a collator) would be pulled into the first script
      // merely by lying below a feature's index that the first script
      // imports, so the screens the first script never draws would load
      // with it. The pages the browser tests build from src keep their
      // imports for effect.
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
});
