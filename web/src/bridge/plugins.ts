// The shell's plug-in operations that the page uses, behind plain functions.
import { invokePlugin } from "./core";

/** One open store file of the application-data directory. */
export interface StoreHandle {
  /** The stored value, or undefined when the key is absent. */
  get<T = unknown>(key: string): Promise<T | undefined>;
  set(key: string, value: unknown): Promise<void>;
  /** Writes the file now instead of after the quiet period. */
  save(): Promise<void>;
}

/**
 * Opens a store file (a bare file name such as "settings.json") with empty
 * defaults and automatic saving: the plug-in writes the file 100 ms after
 * the last change. A missing file gives an empty store.
 */
export async function openStore(path: string): Promise<StoreHandle> {
  const rid = await invokePlugin<number>("plugin:store|load", { path, options: { defaults: {}, autoSave: true } });
  return {
    async get<T>(key: string) {
      const answer = await invokePlugin<[unknown, boolean]>("plugin:store|get", { rid, key });
      if (!Array.isArray(answer) || answer[1] !== true) return undefined;
      return answer[0] as T;
    },
    async set(key, value) {
      await invokePlugin("plugin:store|set", { rid, key, value });
    },
    async save() {
      await invokePlugin("plugin:store|save", { rid });
    },
  };
}

/** The running program's version, as "0.3.0". */
export function appVersion(): Promise<string> {
  return invokePlugin<string>("plugin:app|version").then((v) => {
    if (typeof v !== "string" || v === "") throw "no application version";
    return v;
  });
}

/** The operations of the page's own window, the one the shell labels "main". */
export const windowControls = {
  minimize: () => invokePlugin("plugin:window|minimize", { label: "main" }),
  toggleMaximize: () => invokePlugin("plugin:window|toggle_maximize", { label: "main" }),
  close: () => invokePlugin("plugin:window|close", { label: "main" }),
};
