import { afterEach, describe, expect, it, vi } from "vitest";
import { createBridgeDouble } from "../../test/double/double";
import { createLcuConnection } from "./lcuConnection";

function setup(opts: Parameters<typeof createBridgeDouble>[0] = {}) {
  const double = createBridgeDouble(opts);
  const tracked: string[] = [];
  const flag = createLcuConnection({
    listen: (e, h) => double.transport.listen(e, h as (p: unknown) => void),
    invoke: <T,>(cmd: string) => double.transport.invoke(cmd, {}) as Promise<T>,
    track: (e) => void tracked.push(e),
  });
  let redraws = 0;
  flag.subscribe(() => redraws++);
  return { double, flag, tracked, redraws: () => redraws };
}

afterEach(() => void vi.useRealTimers());

describe("the connection flag", () => {
  it.each([
    ["no client at all", [false, false, false], [], 0],
    ["the client starts", [false, true, true, true], ["lcu.connected"], 1],
    ["running from the start", [true, true], ["lcu.connected"], 1],
    ["starts and stops", [false, true, true, false, false], ["lcu.connected", "lcu.disconnected"], 2],
    ["comes and goes twice", [true, false, true, false], ["lcu.connected", "lcu.disconnected", "lcu.connected", "lcu.disconnected"], 4],
  ])("%s", (_, values, events, redraws) => {
    const s = setup();
    for (const v of values) s.flag.apply(v);
    expect(s.tracked).toEqual(events);
    expect(s.redraws()).toBe(redraws);
  });

  it("catches up after subscribing, and an event that came first wins over the answer", async () => {
    const s = setup({ connected: true });
    await s.flag.start();
    expect(s.double.commands()).toEqual(["plugin:event|listen", "lcu_is_connected"]);
    expect(s.flag.get()).toBe(true);

    // The answer leaves 30 ms after the question on the fake clock: the event
    // comes once the question is out and the answer is still on its way.
    vi.useFakeTimers();
    const t = setup({ connected: true, latency: { lcu_is_connected: 30 } });
    const starting = t.flag.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.double.commands()).toEqual(["plugin:event|listen", "lcu_is_connected"]);
    t.double.setConnected(false);
    await vi.advanceTimersByTimeAsync(30);
    await starting;
    expect(t.flag.get()).toBe(false);
    expect(t.tracked).toEqual([]);
  });

  it("stays false when the catch-up fails or the listener cannot be registered", async () => {
    for (const failures of [{ lcu_is_connected: "x" }, { "plugin:event|listen": "refused" }] as Record<string, string>[]) {
      const s = setup({ connected: true, failures });
      await s.flag.start();
      expect(s.flag.get()).toBe(false);
    }
  });
});
