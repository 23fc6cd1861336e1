import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useRetryAction } from "./retry";
import { fittedFontSize } from "./useFitText";

describe("the fitted font size", () => {
  it.each([
    ["no parent width: left alone", 0, 100, 18, 12, null],
    ["text fits: the maximum", 200, 150, 18, 12, 18],
    ["twice too wide: half the maximum, fractions kept", 100, 200, 20, 8, 10],
    ["far too wide: never below the minimum", 100, 1000, 18, 12, 12],
    ["slightly too wide", 180, 200, 18, 12, 16.2],
  ])("%s", (_name, parent, text, max, min, expected) => {
    expect(fittedFontSize(parent, text, max, min)).toBe(expected);
  });
});

describe("the retry runner", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("holds pending at least 300 ms, ignores a second run of the scope, and keeps the flags to their scope", async () => {
    let calls = 0;
    const action = () => {
      calls += 1;
      return Promise.resolve();
    };
    const { result, rerender } = renderHook(({ scope }) => useRetryAction(scope, action), { initialProps: { scope: "a" } });
    expect(result.current).toMatchObject({ pending: false, attempted: false, holdEmpty: false, feedback: undefined });

    act(() => result.current.run("Trying again", true));
    act(() => result.current.run("again"));
    expect(calls).toBe(1);
    expect(result.current).toMatchObject({ pending: true, attempted: true, holdEmpty: true, feedback: "Trying again" });

    await act(async () => void (await vi.advanceTimersByTimeAsync(299)));
    expect(result.current.pending).toBe(true);

    // Another scope starts clean and is not blocked by the old one's run.
    rerender({ scope: "b" });
    expect(result.current).toMatchObject({ pending: false, attempted: false });
    act(() => result.current.run());
    expect(calls).toBe(2);

    await act(async () => void (await vi.advanceTimersByTimeAsync(300)));
    expect(result.current).toMatchObject({ pending: false, attempted: true, feedback: undefined });
  });

  it("waits for a slow action past 300 ms, and a failing one ends the run too", async () => {
    let finish: () => void = () => {};
    const slow = () => new Promise<void>((r) => (finish = r));
    const { result } = renderHook(() => useRetryAction("s", slow));
    act(() => result.current.run());
    await act(async () => void (await vi.advanceTimersByTimeAsync(1000)));
    expect(result.current.pending).toBe(true);
    await act(async () => finish());
    expect(result.current.pending).toBe(false);

    const failing = renderHook(() => useRetryAction("f", () => Promise.reject(new Error("down"))));
    act(() => failing.result.current.run());
    await act(async () => void (await vi.advanceTimersByTimeAsync(300)));
    expect(failing.result.current).toMatchObject({ pending: false, attempted: true });
  });
});
