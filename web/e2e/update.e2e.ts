// Update prompts in Chromium on the bridge's double: the scheduled check
// announces a release in the toast area, and its action downloads, installs
// and restarts; a failing download turns the same toast into the error.
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { describe, expect, it } from "vitest";
import { availableUpdate, updateFailureTexts } from "../src/bridge/double/updateFixtures";
import { builtPage, calls, waitForCalls } from "./support";

const site = builtPage();

const updaterCalls = async (page: Parameters<typeof calls>[0]) =>
  (await calls(page)).map((c) => c.cmd).filter((c) => c.startsWith("plugin:updater") || c.startsWith("plugin:process"));

describe("update prompts", () => {
  it("announces the release found 3 s after start, then installs and restarts", async () => {
    const { page, context } = await site.open({ double: { values: { "plugin:updater|check": availableUpdate } } });
    const toast = page.locator("[data-sonner-toast]", { hasText: "Update available — v0.3.1" });
    await toast.waitFor({ timeout: 20_000 });
    expect(await toast.innerText()).toContain("Faster champion select.");
    const shots = join(tmpdir(), "qm-update-shots");
    mkdirSync(shots, { recursive: true });
    await page.waitForTimeout(600); // the toast's entrance
    await page.screenshot({ path: join(shots, "update-available.png") });

    await toast.getByRole("button", { name: "Install & restart" }).click();
    await waitForCalls(page, (c) => c.some((x) => x.cmd === "plugin:process|restart"));
    expect(await updaterCalls(page)).toEqual(["plugin:updater|check", "plugin:updater|download_and_install", "plugin:process|restart"]);
    await page.locator("[data-sonner-toast]", { hasText: "Update installed — restarting." }).waitFor();
    await context.close();
  });

  it("a failing download becomes the error toast, and nothing restarts", async () => {
    const { page, context } = await site.open({
      double: {
        values: { "plugin:updater|check": availableUpdate },
        failures: { "plugin:updater|download_and_install": updateFailureTexts.signature },
      },
    });
    const toast = page.locator("[data-sonner-toast]", { hasText: "Update available — v0.3.1" });
    await toast.waitFor({ timeout: 20_000 });
    await toast.getByRole("button", { name: "Install & restart" }).click();
    const failed = page.locator("[data-sonner-toast]", { hasText: "Update failed" });
    await failed.waitFor();
    expect(await failed.innerText()).toContain(updateFailureTexts.signature);
    expect(await updaterCalls(page)).toEqual(["plugin:updater|check", "plugin:updater|download_and_install"]);
    await context.close();
  });
});
