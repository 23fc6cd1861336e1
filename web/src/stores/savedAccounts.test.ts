import { afterEach, describe, expect, it, vi } from "vitest";
import { freshPage, settle } from "../../test/harness";
import { createSavedAccounts, currentAccountOf, type SavedAccount } from "./savedAccounts";
import { accountsFile } from "./files";

const account = (puuid: string, lastSeenAt: number, extra: Partial<SavedAccount> = {}): SavedAccount => ({
  puuid,
  gameName: `Name ${puuid}`,
  tagLine: "EUW",
  region: "EUW1",
  profileIconId: 1,
  summonerLevel: 30,
  lastSeenAt,
  ...extra,
});

afterEach(() => vi.restoreAllMocks());

describe("saved accounts", () => {
  it("load sorted by last seen, leave out entries of another shape", async () => {
    freshPage({
      files: {
        "accounts.json": {
          accounts: [account("a", 1), account("b", 3), { puuid: "c" }, account("d", 2, { gameName: "" })],
          currentPuuid: "a",
        },
      },
    });
    const s = createSavedAccounts(accountsFile);
    await s.hydration;
    expect(s.get()).toEqual({ accounts: [account("b", 3), account("a", 1)], currentPuuid: "a", hydrated: true });
  });

  it("start empty and say so when the file cannot be read", async () => {
    freshPage({ failures: { "plugin:store|load": "no such store" } });
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const s = createSavedAccounts(accountsFile);
    await s.hydration;
    expect(s.get()).toEqual({ accounts: [], currentPuuid: null, hydrated: true });
    expect(log).toHaveBeenCalledWith("[saved-accounts]", "hydration failed", { error: "no such store" });
  });

  it.each([
    ["puuid", { puuid: "" }],
    ["game name", { gameName: "" }],
    ["region", { region: "" }],
  ])("refuse an account without a %s", async (_, broken) => {
    const { double } = freshPage();
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const s = createSavedAccounts(accountsFile);
    await s.upsertAccount({ ...account("a", 0), ...broken });
    expect(log).toHaveBeenCalledWith("[saved-accounts]", "refusing to upsert invalid account", "");
    expect(s.get().accounts).toEqual([]);
    expect(double.commands()).not.toContain("plugin:store|set");
  });

  it("put an upserted account first and stamp it; removing the current one makes the newest current", async () => {
    freshPage({ files: { "accounts.json": { accounts: [account("a", 10), account("b", 5)], currentPuuid: "a" } } });
    let now = 100;
    const s = createSavedAccounts(accountsFile, () => now);
    await s.upsertAccount(account("b", 0, { summonerLevel: 31 }));
    expect(s.get().accounts.map((a) => [a.puuid, a.lastSeenAt, a.summonerLevel])).toEqual([
      ["b", 100, 31],
      ["a", 10, 30],
    ]);
    now = 200;
    await s.removeAccount("a");
    expect(s.get().currentPuuid).toBeNull();
    expect(currentAccountOf(s.get())?.puuid).toBe("b");
  });

  it("apply changes made at once in order, each after loading", async () => {
    const { double } = freshPage({ latency: { "plugin:store|get": 10 } });
    const s = createSavedAccounts(accountsFile, () => 1);
    await Promise.all([s.upsertAccount(account("a", 0)), s.upsertAccount(account("b", 0)), s.setCurrent("a")]);
    expect(s.get().accounts.map((a) => a.puuid)).toEqual(["b", "a"]);
    expect(s.get().currentPuuid).toBe("a");
    await settle();
    expect(double.calls.filter((c) => c.cmd === "plugin:store|set").map((c) => c.args.key)).toEqual([
      "accounts",
      "accounts",
      "currentPuuid",
    ]);
  });

  it("write nothing when the current account is set to itself", async () => {
    const { double } = freshPage({ files: { "accounts.json": { accounts: [], currentPuuid: "a" } } });
    const s = createSavedAccounts(accountsFile);
    await s.setCurrent("a");
    expect(double.commands()).not.toContain("plugin:store|set");
  });
});
