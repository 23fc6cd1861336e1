// The page's lint: the recommended JavaScript and TypeScript rules, the rules
// of hooks, and the folder boundaries of web/src, with web/test out of the
// product's reach (eslint/boundaries.js).
import path from "node:path";
import js from "@eslint/js";
import { defineConfig } from "eslint/config";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";
import boundaries from "./eslint/boundaries.js";

const src = path.join(import.meta.dirname, "src");
const test = path.join(import.meta.dirname, "test");

export default defineConfig(
  { ignores: ["dist/", "node_modules/", "e2e/.build/"] },
  js.configs.recommended,
  tseslint.configs.recommended,
  reactHooks.configs.flat.recommended,
  {
    rules: {
      // Leaving members out of a copy with a rest pattern is how the tests build a record without them.
      "@typescript-eslint/no-unused-vars": ["error", { ignoreRestSiblings: true }],
    },
  },
  {
    files: ["src/**/*.{ts,tsx}", "test/**/*.{ts,tsx}"],
    languageOptions: { globals: globals.browser },
    plugins: { boundaries },
    rules: { "boundaries/layers": ["error", { root: src, tests: test }] },
  },
  {
    files: ["e2e/**/*.ts", "eslint/**/*.js", "scripts/**/*.mjs", "*.config.{js,ts}"],
    languageOptions: { globals: globals.node },
  },
);
