// The draft analysis inside the real champion-select page: the built page on
// the bridge's double with the full draft, in headless Chromium. Screenshots
// go to $QM_SHOTS when it is set.
import { describe, expect, it } from "vitest";
import { fullDraftSteps } from "../src/bridge/double/draftWorld";
import { builtPage } from "./support";

const site = builtPage();

const snap = (name: string) => fullDraftSteps.find((s) => s.name === name)!.snapshot;

describe("champion select with the draft analysis", () => {
  it("bans above the preview, the section during the draft, items and the tab after lock-in, nothing of it after champion select", async () => {
    const { context, page } = await site.open({
      double: { world: "full-draft", connected: true, snapshot: snap("bans") },
      viewport: { width: 1080, height: 1600 },
      reducedMotion: "reduce",
    });
    const errors: string[] = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.locator('[data-screen="ChampSelectPage"]').waitFor();
    await page.getByRole("region", { name: "Banned champions" }).waitFor();
    await page.getByText("Middle · Best meta picks before the draft reveals").waitFor();
    // The strip comes before the preview.
    const order = await page.evaluate(() => {
      const bans = document.querySelector('[aria-label="Banned champions"]')!;
      const draft = document.querySelector("[data-draft-analysis]")!;
      return bans.compareDocumentPosition(draft) & Node.DOCUMENT_POSITION_FOLLOWING;
    });
    expect(order).toBeTruthy();

    const push = (name: string) => page.evaluate((s) => window.__double!.setSnapshot(s), snap(name));
    await push("pick 4");
    await page.locator('[data-suggestion="61"]').getByText("64 score").waitFor();
    for (const name of ["hover", "pick 5", "pick 6-7", "pick 8-9", "pick 10", "lane swap", "lock-in"]) await push(name);
    await page.getByRole("region", { name: "Items vs enemy team" }).waitFor();
    await page.locator("[data-item-option]").first().waitFor();
    await page.locator("[data-estimate]").filter({ hasText: /^Your team \d+% · Enemy \d+%$/ }).waitFor();
    // The build section follows the item panel, and its item card offers the view.
    await page.locator("[data-build-section]").waitFor();
    const tab = page.getByRole("tab", { name: "Vs enemy team" }).or(page.getByRole("button", { name: "Vs enemy team" }));
    await tab.first().click();
    await page.getByRole("region", { name: "Recommended items vs enemy team" }).waitFor();
    if (process.env.QM_SHOTS) await page.screenshot({ path: `${process.env.QM_SHOTS}/10-champ-select-locked.png`, fullPage: true });

    // The lane toggle of the build section rebuilds the section for the new position.
    await page.locator("[data-build-section] [data-lane='top']").click();
    await page.getByText("Top · Team synergy and enemy counters").waitFor();

    await page.evaluate((s) => window.__double!.setSnapshot({ ...s, phase: "InProgress" }), snap("lock-in"));
    await page.locator("[data-draft-analysis]").waitFor({ state: "detached" });
    expect(await page.getByRole("region", { name: "Banned champions" }).count()).toBe(1);
    await context.close();
    expect(errors).toEqual([]);
  }, 600_000);
});
