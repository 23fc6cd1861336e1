// The page of the draft browser tests: the bans strip and the draft section
// on the real snapshot store and query cache, over the bridge's double with
// the full draft. The tests push snapshots through `window.__double` and set
// the page's own inputs (position, filters, width) through `window.__draft`.
import "./options";
import "../../double/browser";
import { QueryClientProvider } from "@tanstack/react-query";
import { Tooltip } from "radix-ui";
import { useState, useSyncExternalStore, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { createQueryClient } from "../../../src/app/queryClient";
import "../../../src/index.css";
import { AssetProvider } from "../../../src/gamedata/assets/AssetProvider";
import { isInChampSelect, snapshotBuildMode, snapshotPosition, useChampSelect, useLcuConnected } from "../../../src/state";
import { BansStrip, DraftAnalysisSection, draftDerivations, scraperLoad } from "../../../src/features/draft";

export interface DraftPageState {
  /** The position in use; null follows the snapshot's assigned position. */
  position: string | null;
  tier: string;
  region: string;
  width: number;
}

declare global {
  interface Window {
    __draft: {
      set(patch: Partial<DraftPageState>): void;
      get(): DraftPageState;
      /** Relay slots held and waiting right now. */
      load(): { held: number; waiting: number };
      /** Team comparisons derived so far. */
      derivations(): number;
    };
  }
}

let state: DraftPageState = { position: null, tier: "emerald_plus", region: "global", width: 900 };
const listeners = new Set<() => void>();
window.__draft = {
  set(patch) {
    state = { ...state, ...patch };
    for (const l of [...listeners]) l();
  },
  get: () => state,
  load: scraperLoad,
  derivations: draftDerivations,
};
const subscribe = (l: () => void) => (listeners.add(l), () => void listeners.delete(l));

/** A stand-in for the page's build section, with its two item tabs. */
function BuildStandIn({ enemyBuild }: { enemyBuild?: ReactNode }) {
  const [tab, setTab] = useState<"build" | "enemy">("build");
  return (
    <section aria-label="Champion build" className="glass-card rounded-xl p-4">
      <div role="tablist" className="mb-3 flex gap-2">
        <button role="tab" aria-selected={tab === "build"} onClick={() => setTab("build")} className="glass-control rounded-md px-2 text-xs">
          Build
        </button>
        {enemyBuild !== undefined && (
          <button role="tab" aria-selected={tab === "enemy"} onClick={() => setTab("enemy")} className="glass-control rounded-md px-2 text-xs">
            Vs enemy team
          </button>
        )}
      </div>
      {tab === "enemy" && enemyBuild !== undefined ? enemyBuild : <p className="text-xs text-[var(--muted-foreground)]">Recommended build</p>}
    </section>
  );
}

function DraftPage() {
  const s = useSyncExternalStore(subscribe, () => state);
  const snapshot = useChampSelect();
  useLcuConnected();
  const position = s.position ?? snapshotPosition(snapshot);
  const shown = isInChampSelect(snapshot) && snapshotBuildMode(snapshot) === "ranked" && (snapshot.gameMode === "" || snapshot.gameMode === "CLASSIC");
  const renderBuild = (enemyBuild?: ReactNode) => <BuildStandIn enemyBuild={enemyBuild} />;
  return (
    <div style={{ width: s.width }} className="flex flex-col gap-3 p-4" data-draft-page>
      <BansStrip bannedChampionIds={snapshot.bannedChampionIds} myTeamBans={snapshot.myTeamBans} theirTeamBans={snapshot.theirTeamBans} />
      {shown ? (
        <DraftAnalysisSection
          key={position}
          snapshot={snapshot}
          position={position}
          tier={s.tier}
          region={s.region}
          renderBuild={renderBuild}
          onPositionChange={(lane) => window.__draft.set({ position: lane })}
        />
      ) : (
        <div data-no-draft>{renderBuild()}</div>
      )}
    </div>
  );
}

const client = createQueryClient();
createRoot(document.getElementById("root")!).render(
  <QueryClientProvider client={client}>
    <AssetProvider>
      <Tooltip.Provider delayDuration={500}>
        <DraftPage />
      </Tooltip.Provider>
    </AssetProvider>
  </QueryClientProvider>,
);
