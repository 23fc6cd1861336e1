import { QueryClientProvider } from "@tanstack/react-query";
import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createQueryClient } from "../app/queryClient";
import { lcuConnection } from "../state/lcuConnection";
import { currentSummoner, platformId } from "../../test/double/fixtures";
import { startTelemetry } from "../analytics/analytics";
import { freshPage } from "../../test/harness";
import { accountSyncStep, ACCOUNT_REFRESH_MS, useAccountSync, type SyncInputs } from "./accountSync";
import { savedAccounts, type SavedAccount } from "./savedAccounts";

const NOW = 1_750_000_000_000;
const me = currentSummoner;
const saved = (lastSeenAt: number, extra: Partial<SavedAccount> = {}): SavedAccount => ({
  puuid: me.puuid,
  gameName: me.gameName,
  tagLine: me.tagLine,
  region: platformId,
  profileIconId: me.profileIconId,
  summonerLevel: me.summonerLevel,
  lastSeenAt,
  ...extra,
});

const inputs = (over: Partial<SyncInputs> = {}): SyncInputs => ({
  connected: true,
  hydrated: true,
  summoner: { status: "success", data: me, error: null, fresh: true, failedNow: false },
  platform: { status: "success", data: platformId, error: null, fresh: true, failedNow: false },
  accounts: [],
  currentPuuid: null,
  now: NOW,
  ...over,
});

const upsert = { puuid: me.puuid, gameName: me.gameName, tagLine: me.tagLine, region: platformId, profileIconId: me.profileIconId, summonerLevel: me.summonerLevel };

describe("the sync rule", () => {
  it.each([
    ["a new account is saved and made current", inputs(), { upsert, setCurrent: me.puuid }],
    ["seen 9 minutes ago, unchanged: nothing", inputs({ accounts: [saved(NOW - 9 * 60_000)], currentPuuid: me.puuid }), {}],
    ["seen 10 minutes ago: saved again", inputs({ accounts: [saved(NOW - ACCOUNT_REFRESH_MS)], currentPuuid: me.puuid }), { upsert }],
    ["a new level: saved again", inputs({ accounts: [saved(NOW, { summonerLevel: 1 })], currentPuuid: me.puuid }), { upsert }],
    ["another region: saved again", inputs({ accounts: [saved(NOW, { region: "NA1" })], currentPuuid: me.puuid }), { upsert }],
    ["saved but another is current", inputs({ accounts: [saved(NOW)], currentPuuid: "other" }), { setCurrent: me.puuid }],
    ["not connected", inputs({ connected: false }), {}],
    ["not loaded", inputs({ hydrated: false }), {}],
    ["no platform id yet", inputs({ platform: { status: "pending", data: undefined, error: null, fresh: false, failedNow: false } }), {}],
    ["an empty puuid", inputs({ summoner: { status: "success", data: { ...me, puuid: "" }, error: null, fresh: true, failedNow: false } }), {}],
    // Held from the connection before: it may name another player.
    ["results of an earlier connection", inputs({ summoner: { status: "success", data: me, error: null, fresh: false, failedNow: false } }), {}],
  ])("%s", (_, inp, actions) => {
    expect(accountSyncStep(inp, false)).toEqual(actions);
  });

  it("reports a final failure once per connection, with both queries' states", () => {
    const failing = inputs({
      summoner: { status: "error", data: undefined, error: "LCU summoner not ready", fresh: false, failedNow: true },
      platform: { status: "success", data: platformId, error: null, fresh: true, failedNow: false },
    });
    expect(accountSyncStep(failing, false).report).toEqual({
      lcu_connected: true,
      summonerStatus: "error",
      platformStatus: "success",
      summonerError: "LCU summoner not ready",
      platformError: null,
    });
    expect(accountSyncStep(failing, true).report).toBeUndefined();
    expect(accountSyncStep({ ...failing, connected: false }, false).report).toBeUndefined();
    // A failure the query still holds from the connection before.
    const held = { ...failing, summoner: { ...failing.summoner, failedNow: false } };
    expect(accountSyncStep(held, false).report).toBeUndefined();
  });
});

describe("useAccountSync", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  function mount() {
    const client = createQueryClient();
    const Sync = () => {
      useAccountSync();
      return null;
    };
    render(
      <QueryClientProvider client={client}>
        <Sync />
      </QueryClientProvider>,
    );
    return client;
  }

  it("does nothing while the League client is away, then saves the logged-in account and makes it current", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { double } = freshPage();
    mount();
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(double.commands()).not.toContain("lcu_get_current_summoner");

    await act(async () => {
      double.setConnected(true);
      await vi.advanceTimersByTimeAsync(50);
    });
    expect(savedAccounts().get().accounts.map((a) => [a.puuid, a.region])).toEqual([[me.puuid, platformId]]);
    expect(savedAccounts().get().currentPuuid).toBe(me.puuid);
    expect(double.commands().filter((c) => c === "lcu_get_current_summoner")).toHaveLength(1);

    // Every 15 s while connected; the same data rewrites nothing.
    const sets = () => double.calls.filter((c) => c.cmd === "plugin:store|set").length;
    const before = sets();
    await act(() => vi.advanceTimersByTimeAsync(15_000));
    expect(double.commands().filter((c) => c === "lcu_get_current_summoner")).toHaveLength(2);
    expect(sets()).toBe(before);

    // Gone: no more asking.
    await act(async () => {
      double.setConnected(false);
      await vi.advanceTimersByTimeAsync(45_000);
    });
    expect(double.commands().filter((c) => c === "lcu_get_current_summoner")).toHaveLength(2);
  });

  it("retries five times, reports the failure once for the connection, and keeps trying every 15 s", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { double, analytics } = freshPage({ analytics: { host: "https://relay.test", projectKey: "phc_x" } });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await startTelemetry(true);
    double.setConnected(true, false);
    double.fail("lcu_get_current_summoner", "LCU summoner not ready");
    mount();
    await act(() => lcuConnection().start());
    // 1 + 2 + 3 + 4 + 5 s of waiting between the six attempts.
    await act(() => vi.advanceTimersByTimeAsync(15_100));
    const attempts = () => double.commands().filter((c) => c === "lcu_get_current_summoner").length;
    expect(attempts()).toBe(6);
    const reports = () => analytics.exceptions().filter(([e]) => e.message === "[lcu] account sync failed after retries");
    expect(reports()).toHaveLength(1);
    expect(reports()[0][1]).toMatchObject({ scope: "lcu", summonerStatus: "error", summonerError: "LCU summoner not ready" });

    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(attempts()).toBeGreaterThan(6);
    expect(reports()).toHaveLength(1);

    // The client logs in: the next refresh saves the account.
    double.succeed("lcu_get_current_summoner");
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(savedAccounts().get().currentPuuid).toBe(me.puuid);
  });

  it("reports a failure held from the connection before not again when the client comes back", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { double, analytics } = freshPage({ analytics: { host: "https://relay.test", projectKey: "phc_x" } });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await startTelemetry(true);
    mount();
    await act(async () => {
      double.setConnected(true);
      await vi.advanceTimersByTimeAsync(100);
    });
    // The player logs out: the 15 s refresh and its five retries fail, and
    // the query keeps both its last result and its failure.
    double.fail("lcu_get_current_summoner", "LCU summoner not ready");
    await act(() => vi.advanceTimersByTimeAsync(31_000));
    const reports = () => analytics.exceptions().filter(([e]) => e.message === "[lcu] account sync failed after retries");
    expect(reports()).toHaveLength(1);

    await act(async () => {
      double.setConnected(false);
      await vi.advanceTimersByTimeAsync(100);
    });
    double.succeed("lcu_get_current_summoner");
    await act(async () => {
      double.setConnected(true);
      await vi.advanceTimersByTimeAsync(5_000);
    });
    expect(reports()).toHaveLength(1);

    // A failure of this connection is still reported, once.
    double.fail("lcu_get_current_summoner", "LCU summoner not ready");
    await act(() => vi.advanceTimersByTimeAsync(31_000));
    expect(reports()).toHaveLength(2);
  });

  it("adds an account back right after its removal while its client is logged in", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { double } = freshPage({ connected: true });
    mount();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(savedAccounts().get().currentPuuid).toBe(me.puuid);
    await act(() => savedAccounts().removeAccount(me.puuid));
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(savedAccounts().get().accounts.map((a) => a.puuid)).toEqual([me.puuid]);
    expect(savedAccounts().get().currentPuuid).toBe(me.puuid);
    expect(double.commands().filter((c) => c === "lcu_get_current_summoner")).toHaveLength(1);
  });
});
