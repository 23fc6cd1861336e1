// Keeps the League client's rune page and summoner spells in step with the
// build shown in champion select: by itself 500 ms after the inputs settle,
// or on the user's click with automatic import off.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { ChampionBuild } from "../../bridge/types";
import { trackEvent } from "../../analytics/analytics";
import { currentChampionId, isInChampSelect, useChampSelect } from "../../state";
import { autoImport } from "../../stores/settings";
import { importSpellPair, type RuneSelection, type SpellPair } from "../champion";
import { canApplyImport, classifyImportError, ImportQueue, importRunePage, runesKey, spellsKey, type ImportStatus } from "./rules";

export const AUTO_IMPORT_QUIET_MS = 500;

export type ImportTrigger = "auto" | "manual";

export interface AutoImportInput {
  build: ChampionBuild | null | undefined;
  selection: RuneSelection | null | undefined;
  position: string;
  spellPreference: SpellPair | null | undefined;
}

export interface AutoImport {
  status: { runes: ImportStatus; spells: ImportStatus };
  runes: (trigger?: ImportTrigger) => void;
  spells: (trigger?: ImportTrigger) => void;
  canApply: boolean;
}

const IDLE: ImportStatus = { kind: "idle" };

interface Held {
  runes: ImportStatus;
  spells: ImportStatus;
  rKey: string | undefined;
  sKey: string;
  inChampSelect: boolean;
  enabled: boolean;
}

export function useAutoImport({ build, selection, position, spellPreference }: AutoImportInput): AutoImport {
  const snapshot = useChampSelect();
  const { enabled } = autoImport.use();
  const champion = currentChampionId(snapshot);
  const canApply = canApplyImport(snapshot, build, selection, position);
  const rKey = runesKey(champion, selection);
  const sKey = spellsKey(champion, position, build, spellPreference);
  const inChampSelect = isInChampSelect(snapshot);

  const [queues] = useState(() => ({ runes: new ImportQueue(), spells: new ImportQueue() }));
  const epoch = useRef(0);
  const shown = useRef(false);
  const firstSpellDone = useRef(false);
  const latest = useRef({ canApply, rKey, sKey, build, selection, position, spellPreference, snapshot, champion });
  useLayoutEffect(() => {
    latest.current = { canApply, rKey, sKey, build, selection, position, spellPreference, snapshot, champion };
  });

  // The statuses follow the keys, the round and the setting as they change:
  // adjusted while drawing, so no frame shows a status of an older key.
  const [held, setStatusState] = useState<Held>(() => ({ runes: IDLE, spells: IDLE, rKey, sKey, inChampSelect, enabled }));
  let view = held;
  if (held.inChampSelect !== inChampSelect) {
    view = { runes: IDLE, spells: IDLE, rKey, sKey, inChampSelect, enabled };
  } else {
    if (view.rKey !== rKey) {
      view = { ...view, rKey, runes: rKey && queues.runes.isApplied(rKey) ? { kind: "ok", applied: "skipped" } : IDLE };
    }
    if (view.sKey !== sKey) view = { ...view, sKey, spells: queues.spells.isApplied(sKey) ? { kind: "ok", changed: false } : IDLE };
    if (view.enabled !== enabled) {
      view = { ...view, enabled };
      if (!enabled) {
        if (view.runes.kind === "pending") view = { ...view, runes: IDLE };
        if (view.spells.kind === "pending") view = { ...view, spells: IDLE };
      }
    }
  }
  if (view !== held) setStatusState(view);
  const status = { runes: view.runes, spells: view.spells };

  // Shown, and each entry into or exit from champion select: a new round, so
  // that writes still in flight are neither shown nor reported.
  useLayoutEffect(() => {
    shown.current = true;
    epoch.current += 1;
    queues.runes.reset();
    queues.spells.reset();
    firstSpellDone.current = false;
  }, [inChampSelect, queues]);
  useLayoutEffect(
    () => () => {
      shown.current = false;
      epoch.current += 1;
      queues.runes.reset();
      queues.spells.reset();
    },
    [queues],
  );

  const validity = (keyOf: (l: typeof latest.current) => string | undefined) => {
    const ep = epoch.current;
    const key = keyOf(latest.current);
    return { key, valid: () => shown.current && epoch.current === ep && latest.current.canApply && keyOf(latest.current) === key };
  };
  const allowed = (trigger: ImportTrigger) => trigger === "manual" || autoImport.read().enabled;

  const runes = useCallback(
    (trigger: ImportTrigger = "manual") => {
      const { key, valid } = validity((l) => l.rKey);
      const { build: b, selection: s, champion: c, position: p } = latest.current;
      if (!b || !s || !key || !valid()) return;
      if (trigger === "auto" && !queues.runes.needsImport(key)) return;
      setStatusState((st) => ({ ...st, runes: { kind: "pending" } }));
      queues.runes.enqueue({
        key,
        canRun: () => valid() && allowed(trigger),
        run: async () => {
          const out = await importRunePage(b, s);
          if (valid()) {
            setStatusState((st) => ({ ...st, runes: out }));
            if (out.kind === "ok") trackEvent("auto_import.runes_applied", { championId: c, position: p, source: trigger });
            else
              trackEvent("auto_import.failed", {
                target: "runes",
                reason: out.kind === "no-free-slot" ? "nofreeslot" : classifyImportError(out.message),
                championId: c,
              });
          }
          return out.kind === "ok";
        },
      });
    },
    // The inputs are read through `latest` when the action runs.
    [queues],
  );

  const spells = useCallback(
    (trigger: ImportTrigger = "manual") => {
      const { key, valid } = validity((l) => l.sKey);
      const { build: b, champion: c, position: p, spellPreference: pref, snapshot: snap } = latest.current;
      if (!b || !valid()) return;
      if (trigger === "auto" && !queues.spells.needsImport(key!)) return;
      setStatusState((st) => ({ ...st, spells: { kind: "pending" } }));
      const current = { spell1Id: snap.spell1Id, spell2Id: snap.spell2Id };
      queues.spells.enqueue({
        key: key!,
        canRun: () => valid() && allowed(trigger),
        run: async () => {
          const force = firstSpellDone.current || trigger === "manual";
          firstSpellDone.current = true;
          const out = await importSpellPair({
            data: b,
            position: p,
            userSpell1Id: current.spell1Id,
            userSpell2Id: current.spell2Id,
            preferredSpells: pref,
            force,
          });
          if (valid()) {
            setStatusState((st) => ({ ...st, spells: out }));
            if (out.kind === "ok") trackEvent("auto_import.spells_applied", { championId: c, position: p, source: trigger });
            else if (out.kind === "error")
              trackEvent("auto_import.failed", { target: "spells", reason: classifyImportError(out.message), championId: c });
          }
          return out.kind === "ok";
        },
      });
    },
    [queues],
  );

  const prefKey = spellPreference ? `${spellPreference.spell1Id}:${spellPreference.spell2Id}` : "";
  useEffect(() => {
    if (!enabled || !canApply || !rKey) return;
    const needRunes = queues.runes.needsImport(rKey);
    const needSpells = queues.spells.needsImport(sKey);
    if (!needRunes && !needSpells) return;
    let cancelled = false;
    const timer = setTimeout(() => {
      void autoImport.ready.then(() => {
        if (cancelled || !autoImport.read().enabled) return;
        if (needRunes) runes("auto");
        if (needSpells) spells("auto");
      });
    }, AUTO_IMPORT_QUIET_MS);
    return () => {
      cancelled = true;
      clearTimeout(timer);
    };
  }, [enabled, canApply, rKey, sKey, build, champion, position, prefKey, snapshot.spell1Id, snapshot.spell2Id, queues, runes, spells]);

  return { status, runes, spells, canApply };
}
