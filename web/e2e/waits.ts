// Waits of the browser tests for the page's own state: the fake clock held
// still at the present moment, the page's drawing come to rest, an element
// seen in view by the page's own observers, the double's answers given.
import type { Locator, Page } from "playwright-core";

/**
 * Holds the page's fake clock (installed with `clock: true`) still, so that
 * from here on its timers move only by `page.clock.runFor`. Until now it
 * followed real time; it stops a moment ahead of where it stands, and
 * once more where it then stands should the machine have been slower than
 * that moment. Returns the page's time at the stop.
 */
export async function pauseClock(page: Page): Promise<number> {
  for (;;) {
    const at = (await page.evaluate(() => Date.now())) + 50;
    try {
      await page.clock.pauseAt(at);
      return at;
    } catch (e) {
      if (!String(e).includes("Cannot fast-forward to the past")) throw e;
    }
  }
}

/** Records each answer the double gives, by command, in the page: `answered(page, cmd)` counts them. */
export async function recordAnswers(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __answered: string[] };
    w.__answered = [];
    const d = window.__double!;
    const invoke = d.transport.invoke.bind(d.transport);
    d.transport.invoke = (cmd, args) => invoke(cmd, args).finally(() => w.__answered.push(cmd));
  });
}

export const answered = (page: Page, cmd: string) =>
  page.evaluate((c) => (window as unknown as { __answered: string[] }).__answered.filter((x) => x === c).length, cmd);

/**
 * Waits until the page's drawing is at rest: its fonts loaded, every image
 * loaded or failed, no animation or transition running that ends by
 * itself, and the layout the same over two frames.
 */
export async function drawingAtRest(page: Page): Promise<void> {
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  await page.waitForFunction(() => {
    const w = window as unknown as { __layout?: string };
    const images = [...document.images].every((i) => i.complete);
    const moving = document.getAnimations().some((a) => {
      const end = a.effect?.getComputedTiming().endTime;
      return a.playState === "running" && typeof end === "number" && Number.isFinite(end);
    });
    const root = document.querySelector("[data-scroll-root]");
    const layout = `${document.body.scrollHeight}:${root?.scrollHeight ?? 0}:${root?.scrollTop ?? 0}`;
    const same = w.__layout === layout;
    w.__layout = layout;
    return images && !moving && same;
  });
}

/**
 * Waits until `selector`'s element has been seen in view by an
 * IntersectionObserver made now. Observers report in the order they were
 * made, so by then every observer the page has on that element has been
 * told too.
 */
export async function seenInView(page: Page, selector: string): Promise<void> {
  await page.evaluate(
    (s) =>
      new Promise<void>((resolve) => {
        const el = document.querySelector(s);
        if (!el) throw new Error(`no ${s}`);
        const o = new IntersectionObserver((seen) => {
          if (seen.some((e) => e.isIntersecting)) {
            o.disconnect();
            resolve();
          }
        });
        o.observe(el);
      }),
    selector,
  );
}

/**
 * Clicks an element of a popover that follows its trigger: first waits
 * until the trigger is in view and the element lies whole inside the
 * viewport, in the same place over two frames, and is what a click there
 * would reach. Whatever moved the trigger since the popover opened, the
 * click lands on the element.
 */
export async function clickInPopover(trigger: Locator, target: Locator): Promise<void> {
  const page = target.page();
  const t = await trigger.elementHandle();
  const e = await target.elementHandle();
  await page.waitForFunction(
    ([t, e]) => {
      const w = window as unknown as { __placed?: string };
      const tr = t!.getBoundingClientRect();
      if (tr.top < 0 || tr.bottom > innerHeight) t!.scrollIntoView({ block: "center" });
      const r = e!.getBoundingClientRect();
      const inside = r.width > 0 && r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth;
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      const place = `${r.left},${r.top}`;
      const still = w.__placed === place;
      w.__placed = place;
      return inside && still && hit !== null && e!.contains(hit);
    },
    [t, e] as const,
  );
  await target.click();
}
