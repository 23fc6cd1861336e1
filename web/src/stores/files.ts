// The page's two store files, each opened once for the life of the page.
import { openStore, type StoreHandle } from "../bridge/plugins";
import { pageLifetime } from "../state/pageLifetime";

// A failed open gives a handle that fails every use, so each reader falls
// back to its defaults; the page still starts.
export const settingsFile: () => Promise<StoreHandle> = pageLifetime(() => openStore("settings.json"));
export const accountsFile: () => Promise<StoreHandle> = pageLifetime(() => openStore("accounts.json"));
