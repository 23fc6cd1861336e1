// Update prompts in Chromium on the bridge's double: the scheduled check
// announces a release in the toast area, and its action downloads, installs
// and restarts; a failing download turns the same toast into the error.
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { describe, expect, it } from "vitest";
import { availableUpdate, updateFailureTexts } from "../test/double/updateFixtures";
import { builtPage, calls, waitForCalls } from "./support";

const site = builtPage();

const updaterCalls = async (page: Parameters<typeof calls>[0]) =>
  (await calls(page)).map((c) => c.cmd).filter((c) => c.startsWith("plugin:updater") || c.startsWith("plugin:process"));

describe("update prompts", () => {
  // Still, as the toasts' motion is not what is tested: the announcement is
  // at rest as soon as it is in.
  const still = "reduce" as const;

  it("announces the release found 3 s after start, then installs and restarts", async () => {
    // The page's clock stands still from the start, and moves when told.
    const { page, context } = await site.open({
      clock: { paused: true },
      reducedMotion: still,
      double: { values: { "plugin:updater|check": availableUpdate } },
    });
    // The first drawing's effects have run: the schedule is set, at 0.
    await page.waitForFunction(() => document.documentElement.dataset.lcuConnected !== undefined);
    await page.clock.runFor(2999);
    expect(await updaterCalls(page)).toEqual([]);
    await page.clock.runFor(1);
    await waitForCalls(page, (c) => c.some((x) => x.cmd === "plugin:updater|check"));
    await page.clock.resume();
    const toast = page.locator("[data-sonner-toast][data-mounted=true]", { hasText: "Update available — v0.3.1" });
    await toast.waitFor();
    expect(await toast.innerText()).toContain("Faster champion select.");
    const shots = join(tmpdir(), "qm-update-shots");
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: join(shots, "update-available.png") });

    await toast.getByRole("button", { name: "Install & restart" }).click();
    await waitForCalls(page, (c) => c.some((x) => x.cmd === "plugin:process|restart"));
    expect(await updaterCalls(page)).toEqual(["plugin:updater|check", "plugin:updater|download_and_install", "plugin:process|restart"]);
    await page.locator("[data-sonner-toast]", { hasText: "Update installed — restarting." }).waitFor();
    await context.close();
  });

  it("a failing download becomes the error toast, and nothing restarts", async () => {
    // The scheduled check is not what is tested: the page's clock skips the 3 s to it.
    const { page, context } = await site.open({
      clock: true,
      reducedMotion: still,
      double: {
        values: { "plugin:updater|check": availableUpdate },
        failures: { "plugin:updater|download_and_install": updateFailureTexts.signature },
      },
    });
    await page.waitForFunction(() => document.documentElement.dataset.lcuConnected !== undefined);
    await page.clock.runFor(3000);
    const toast = page.locator("[data-sonner-toast]", { hasText: "Update available — v0.3.1" });
    await toast.waitFor();
    await toast.getByRole("button", { name: "Install & restart" }).click();
    const failed = page.locator("[data-sonner-toast]", { hasText: "Update failed" });
    await failed.waitFor();
    expect(await failed.innerText()).toContain(updateFailureTexts.signature);
    expect(await updaterCalls(page)).toEqual(["plugin:updater|check", "plugin:updater|download_and_install"]);
    await context.close();
  });
});
