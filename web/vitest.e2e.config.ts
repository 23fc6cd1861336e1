import { defineConfig } from "vitest/config";

// The page in headless Chromium (Debian's /usr/bin/chromium through
// playwright-core), built once in the "e2e" mode and served from 127.0.0.1
// with the program's security policy, on the bridge's test double.
export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.ts"],
    environment: "node",
    globalSetup: ["e2e/globalSetup.ts"],
    // Well above the 60 s limit of every wait (support.ts), so a stuck wait
    // reports what it waited for, and a case of many steps still ends on a
    // machine slowed several times over (two loaded cores drew some cases in
    // 100 to 180 s).
    testTimeout: 300_000,
    hookTimeout: 300_000,
    // Each file runs its own browser; two at a time keeps a small CI machine responsive.
    maxWorkers: 2,
  },
});
