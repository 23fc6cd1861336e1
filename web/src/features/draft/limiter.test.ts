import { describe, expect, it } from "vitest";
import { SCRAPER_CANCELLED, createScraperLimiter } from "./limiter";

// A fake command per request: started when it holds a slot, settled by the test.
function harness() {
  const limiter = createScraperLimiter(2);
  const log: string[] = [];
  const running = new Map<string, () => void>();
  const request = (name: string, signal?: AbortSignal) =>
    limiter.acquire(signal).then(
      (release) => {
        log.push(`start ${name}`);
        running.set(name, () => {
          running.delete(name);
          log.push(`end ${name}`);
          release();
          release(); // a second release must do nothing
        });
      },
      (err: Error) => void log.push(`${name}: ${err.name} ${err.message}`),
    );
  const tick = () => new Promise((r) => setTimeout(r, 0));
  return { limiter, log, running, request, tick };
}

describe("acquireScraperSlot", () => {
  it("three together: two run, the third starts when either settles", async () => {
    const h = harness();
    void h.request("a");
    void h.request("b");
    void h.request("c");
    await h.tick();
    expect(h.log).toEqual(["start a", "start b"]);
    h.running.get("b")!();
    await h.tick();
    expect(h.log).toEqual(["start a", "start b", "end b", "start c"]);
    expect(h.limiter.held()).toBe(2);
  });

  it("a release and an acquire in one tick: the waiter gets the slot, the newcomer waits", async () => {
    const h = harness();
    void h.request("a");
    void h.request("b");
    void h.request("c");
    await h.tick();
    h.running.get("a")!();
    void h.request("d");
    await h.tick();
    expect(h.log).toEqual(["start a", "start b", "end a", "start c"]);
    expect([h.limiter.held(), h.limiter.waiting()]).toEqual([2, 1]);
    h.running.get("b")!();
    h.running.get("c")!();
    await h.tick();
    expect(h.log.slice(-3)).toEqual(["end b", "end c", "start d"]);
    expect([h.limiter.held(), h.limiter.waiting()]).toEqual([1, 0]);
  });

  it("a waiter cancelled before its turn never runs and the next takes its turn", async () => {
    const h = harness();
    const abort = new AbortController();
    void h.request("a");
    void h.request("b");
    void h.request("c", abort.signal);
    void h.request("d");
    await h.tick();
    abort.abort();
    await h.tick();
    h.running.get("a")!();
    await h.tick();
    expect(h.log).toEqual(["start a", "start b", `c: AbortError ${SCRAPER_CANCELLED}`, "end a", "start d"]);
  });

  it("an aborted signal fails at once without a slot", async () => {
    const h = harness();
    const abort = new AbortController();
    abort.abort();
    await h.request("a", abort.signal);
    expect(h.log).toEqual([`a: AbortError ${SCRAPER_CANCELLED}`]);
    expect(h.limiter.held()).toBe(0);
  });

  it("every slot comes back: the count returns to 0", async () => {
    const h = harness();
    for (const n of ["a", "b", "c", "d", "e"]) void h.request(n);
    for (let i = 0; i < 5; i++) {
      await h.tick();
      h.running.values().next().value!();
    }
    await h.tick();
    expect([h.limiter.held(), h.limiter.waiting(), h.log.filter((l) => l.startsWith("start")).length]).toEqual([0, 0, 5]);
  });
});
