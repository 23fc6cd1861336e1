// The League accounts seen logged in to the League client, kept in
// "accounts.json", newest first.
import { useMemo, useSyncExternalStore } from "react";
import type { StoreHandle } from "../bridge/plugins";
import { logError } from "../analytics/analytics";
import { pageLifetime } from "../state/pageLifetime";
import { accountsFile } from "./files";

export interface SavedAccount {
  puuid: string;
  gameName: string;
  tagLine: string;
  /** The League client's platform id, such as "EUW1". */
  region: string;
  profileIconId: number;
  summonerLevel: number;
  lastSeenAt: number;
}

export type AccountInput = Omit<SavedAccount, "lastSeenAt">;

export interface SavedAccountsState {
  accounts: SavedAccount[];
  currentPuuid: string | null;
  hydrated: boolean;
}

const nonEmpty = (v: unknown): v is string => typeof v === "string" && v !== "";
const isInt = (v: unknown): v is number => Number.isSafeInteger(v);

export function isValidAccount(a: Partial<SavedAccount> | null | undefined): boolean {
  return !!a && nonEmpty(a.puuid) && nonEmpty(a.gameName) && nonEmpty(a.region);
}

function isStoredAccount(v: unknown): v is SavedAccount {
  if (v === null || typeof v !== "object") return false;
  const a = v as Record<string, unknown>;
  return (
    isValidAccount(a as Partial<SavedAccount>) &&
    typeof a.tagLine === "string" &&
    isInt(a.profileIconId) &&
    isInt(a.summonerLevel) &&
    isInt(a.lastSeenAt)
  );
}

export const byLastSeen = (list: SavedAccount[]) => [...list].sort((a, b) => b.lastSeenAt - a.lastSeenAt);

/** The account whose puuid is current, else the one seen most recently, else none. */
export function currentAccountOf(s: Pick<SavedAccountsState, "accounts" | "currentPuuid">): SavedAccount | null {
  return s.accounts.find((a) => a.puuid === s.currentPuuid) ?? s.accounts[0] ?? null;
}

export function createSavedAccounts(store: () => Promise<StoreHandle>, now: () => number = Date.now) {
  let state: SavedAccountsState = { accounts: [], currentPuuid: null, hydrated: false };
  const subscribers = new Set<() => void>();
  const publish = (next: SavedAccountsState) => {
    state = next;
    for (const s of [...subscribers]) s();
  };
  const handle = store();

  const hydration = (async () => {
    try {
      const h = await handle;
      const [accounts, current] = await Promise.all([h.get<unknown>("accounts"), h.get<unknown>("currentPuuid")]);
      // Entries a screen could not draw are left out rather than failing the whole list.
      const list = Array.isArray(accounts) ? byLastSeen(accounts.filter(isStoredAccount)) : [];
      publish({ accounts: list, currentPuuid: typeof current === "string" ? current : null, hydrated: true });
    } catch (err) {
      logError("saved-accounts", "hydration failed", { error: String(err) });
      publish({ accounts: [], currentPuuid: null, hydrated: true });
    }
  })();

  const writeAccounts = (list: SavedAccount[]) => handle.then((h) => h.set("accounts", list));

  const setCurrent = async (puuid: string | null) => {
    await hydration;
    if (puuid === state.currentPuuid) return;
    publish({ ...state, currentPuuid: puuid });
    await handle.then((h) => h.set("currentPuuid", puuid));
  };

  return {
    get: () => state,
    subscribe(listener: () => void) {
      subscribers.add(listener);
      return () => subscribers.delete(listener);
    },
    hydration,
    async upsertAccount(account: AccountInput) {
      if (!isValidAccount(account)) {
        logError("saved-accounts", "refusing to upsert invalid account");
        return;
      }
      await hydration;
      const fresh: SavedAccount = {
        puuid: account.puuid,
        gameName: account.gameName,
        tagLine: account.tagLine,
        region: account.region,
        profileIconId: account.profileIconId,
        summonerLevel: account.summonerLevel,
        lastSeenAt: now(),
      };
      const list = byLastSeen([fresh, ...state.accounts.filter((a) => a.puuid !== account.puuid)]);
      publish({ ...state, accounts: list });
      await writeAccounts(list);
    },
    async removeAccount(puuid: string) {
      await hydration;
      const list = byLastSeen(state.accounts.filter((a) => a.puuid !== puuid));
      const wasCurrent = state.currentPuuid === puuid;
      publish({ ...state, accounts: list });
      const written = writeAccounts(list);
      if (wasCurrent) await setCurrent(null);
      await written;
    },
    setCurrent,
  };
}

export type SavedAccountsStore = ReturnType<typeof createSavedAccounts>;

export const savedAccounts = pageLifetime(() => createSavedAccounts(accountsFile));

export function useSavedAccountsOf(store: SavedAccountsStore) {
  const s = useSyncExternalStore(store.subscribe, store.get);
  return useMemo(
    () => ({
      accounts: s.accounts,
      currentPuuid: s.currentPuuid,
      currentAccount: currentAccountOf(s),
      hydrated: s.hydrated,
      upsertAccount: store.upsertAccount,
      removeAccount: store.removeAccount,
      setCurrent: store.setCurrent,
    }),
    [s, store],
  );
}

export function useSavedAccounts() {
  return useSavedAccountsOf(savedAccounts());
}
