import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { autoUpdate } from "../../stores/settings";
import { freshPage } from "../../../test/harness";
import { CHECK_EVERY_MS, FIRST_CHECK_MS, useUpdateChecker } from "./useUpdateChecker";

vi.mock("sonner", () => ({ toast: Object.assign(() => "t", { success: () => "t", error: () => "t", loading: () => "t", dismiss: () => {} }) }));

afterEach(() => vi.useRealTimers());

function start(files: Record<string, Record<string, unknown>> = {}) {
  vi.useFakeTimers();
  const { double } = freshPage({ files });
  autoUpdate.start();
  const hook = renderHook(() => useUpdateChecker());
  const checks = () => double.commands().filter((c) => c === "plugin:updater|check").length;
  return { double, hook, checks };
}

describe("the schedule", () => {
  it("checks 3 s after start and every 6 hours", async () => {
    const { checks, hook } = start();
    await act(() => vi.advanceTimersByTimeAsync(FIRST_CHECK_MS - 1));
    expect(checks()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(checks()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(CHECK_EVERY_MS - FIRST_CHECK_MS - 1));
    expect(checks()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(FIRST_CHECK_MS + 1));
    expect(checks()).toBe(2);
    // The root going away cancels both timers.
    hook.unmount();
    await act(() => vi.advanceTimersByTimeAsync(CHECK_EVERY_MS * 2));
    expect(checks()).toBe(2);
  });

  it("stops when turned off and starts a new 3 s wait when turned on", async () => {
    const { checks } = start();
    await act(() => vi.advanceTimersByTimeAsync(FIRST_CHECK_MS));
    expect(checks()).toBe(1);
    await act(() => autoUpdate.update({ enabled: false }));
    await act(() => vi.advanceTimersByTimeAsync(CHECK_EVERY_MS));
    expect(checks()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    await act(() => autoUpdate.update({ enabled: true }));
    await act(() => vi.advanceTimersByTimeAsync(FIRST_CHECK_MS - 1));
    expect(checks()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(checks()).toBe(2);
  });

  it("a stored false that loads within 3 s cancels the first check", async () => {
    const { checks, double } = start({ "settings.json": { autoUpdate: { enabled: false } } });
    await act(() => vi.advanceTimersByTimeAsync(CHECK_EVERY_MS + FIRST_CHECK_MS));
    expect(checks()).toBe(0);
    // Upgrade detection runs whether or not the checks do.
    expect(double.commands()).toContain("plugin:app|version");
  });
});
