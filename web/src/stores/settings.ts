// The settings keys of "settings.json": defaults, the merge rule and the
// readers that screens use.
import { useMemo, useSyncExternalStore } from "react";
import type { StoreHandle } from "../bridge/plugins";
import { rankIds, regionIds, type RankId, type RegionId } from "../gamedata/vocabulary";
import { createStoreBinding, type ChangeListener, type StoreBinding } from "./binding";
import { pageLifetime } from "../state/pageLifetime";
import { settingsFile } from "./files";

type Check = (value: unknown) => boolean;
const bool: Check = (v) => typeof v === "boolean";
const oneOf =
  (ids: readonly string[]): Check =>
  (v) =>
    typeof v === "string" && ids.includes(v);

export interface SettingsShape<T extends object> {
  defaults: T;
  /** The check of each default member. */
  members: { [K in keyof T]: Check };
  /** The check of members only the stored object has; kept unchecked without one. */
  extra?: Check;
}

const unsafeKeys = new Set(["__proto__", "constructor", "prototype"]);

/**
 * Every member of the defaults with the stored members put over it (shallow).
 * A stored member that fails its default's check keeps the default: a wrong
 * type merged in would reach every screen that reads the key. A stored value
 * that is not an object gives the defaults.
 */
export function mergeSettings<T extends object>(stored: unknown, shape: SettingsShape<T>): T {
  const out = { ...shape.defaults } as Record<string, unknown>;
  if (stored === null || typeof stored !== "object" || Array.isArray(stored)) return out as T;
  const checks = shape.members as Record<string, Check>;
  for (const [k, v] of Object.entries(stored as Record<string, unknown>)) {
    if (unsafeKeys.has(k)) continue;
    if (Object.hasOwn(checks, k)) {
      if (checks[k](v)) out[k] = v;
    } else if (!shape.extra || shape.extra(v)) {
      out[k] = v;
    }
  }
  return out as T;
}

export interface AutoImportSettings {
  enabled: boolean;
  tier: RankId;
  region: RegionId;
}
export interface EnabledSetting {
  enabled: boolean;
}
export type DebugSettings = Record<string, boolean> & { lcu: boolean };
export interface PickSuggestionsSettings {
  favorableOnly: boolean;
}
export interface ChampSelectSettings {
  showHoverBuild: boolean;
}

export const settingsShapes = {
  autoImport: {
    defaults: { enabled: true, tier: "emerald_plus", region: "global" },
    members: { enabled: bool, tier: oneOf(rankIds), region: oneOf(regionIds) },
  } as SettingsShape<AutoImportSettings>,
  autoUpdate: { defaults: { enabled: true }, members: { enabled: bool } } as SettingsShape<EnabledSetting>,
  telemetry: { defaults: { enabled: true }, members: { enabled: bool } } as SettingsShape<EnabledSetting>,
  // Each member is a channel passed to the back end as a boolean.
  debug: { defaults: { lcu: false }, members: { lcu: bool }, extra: bool } as SettingsShape<DebugSettings>,
  pickSuggestions: {
    defaults: { favorableOnly: false },
    members: { favorableOnly: bool },
  } as SettingsShape<PickSuggestionsSettings>,
  champSelect: {
    defaults: { showHoverBuild: false },
    members: { showHoverBuild: bool },
  } as SettingsShape<ChampSelectSettings>,
};

export type SettingsReader<T> = T & { update(partial: Partial<T>): Promise<void> };

export interface SettingsKey<T extends object> {
  readonly key: string;
  readonly defaults: T;
  /** The reader of screens: every member of the current value and `update`. */
  use(): SettingsReader<T>;
  /** The current value. */
  read(): T;
  /** Loading of the stored value; always completes. */
  readonly ready: Promise<void>;
  onChange(listener: ChangeListener<T>): () => void;
  /** Puts the members of `partial` over the current value and stores the whole. */
  update(partial: Partial<T>): Promise<void>;
  /** Creates the binding and starts loading (at the latest on first use). */
  start(): StoreBinding<T>;
}

export function createSettingsKey<T extends object>(
  key: string,
  shape: SettingsShape<T>,
  store: () => Promise<StoreHandle> = settingsFile,
): SettingsKey<T> {
  const binding = pageLifetime(() =>
    createStoreBinding<T>({ store: store(), key, initial: shape.defaults, merge: (s) => mergeSettings(s, shape) }),
  );
  const update = (partial: Partial<T>) => binding().update((cur) => ({ ...cur, ...partial }));
  return {
    key,
    defaults: shape.defaults,
    use() {
      const b = binding();
      const value = useSyncExternalStore(b.subscribe, b.get);
      return useMemo(() => ({ ...value, update }), [value]);
    },
    read: () => binding().get(),
    get ready() {
      return binding().hydration;
    },
    onChange: (l) => binding().onChange(l),
    update,
    start: binding,
  };
}

export const autoImport = createSettingsKey("autoImport", settingsShapes.autoImport);
export const autoUpdate = createSettingsKey("autoUpdate", settingsShapes.autoUpdate);
export const telemetry = createSettingsKey("telemetry", settingsShapes.telemetry);
export const debug = createSettingsKey("debug", settingsShapes.debug);
export const pickSuggestions = createSettingsKey("pickSuggestions", settingsShapes.pickSuggestions);
export const champSelect = createSettingsKey("champSelect", settingsShapes.champSelect);

/** The consent stored in `telemetry`, read straight from the file: on unless it says false. */
export async function storedTelemetryConsent(store: () => Promise<StoreHandle> = settingsFile): Promise<boolean> {
  try {
    const value = await (await store()).get<unknown>("telemetry");
    return mergeSettings(value, settingsShapes.telemetry).enabled;
  } catch {
    return true;
  }
}
