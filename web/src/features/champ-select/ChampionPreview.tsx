// The player's own champion: summary, pick status and matchups, with a retry
// when its build could not be loaded.
import { UserRound } from "lucide-react";
import type { ChampionBuild } from "../../bridge/types";
import { MotionContainer } from "../../components/motion";
import { RetryButton, useRetryAction } from "../../components/retry";
import { ChampionMatchups, ChampionSummary } from "../champion";

export type PickStatus = "Locked in" | "Hovering" | "Selected";

export interface ChampionPreviewProps {
  championId: number;
  championName: string | undefined;
  pickStatus: PickStatus;
  buildHidden: boolean;
  lockedIn: boolean;
  build: ChampionBuild | undefined;
  firstRole: string;
  loading: boolean;
  failed: boolean;
  retryScope: string;
  refetch: () => Promise<unknown>;
}

export function ChampionPreview({
  championId,
  championName,
  pickStatus,
  buildHidden,
  lockedIn,
  build,
  firstRole,
  loading,
  failed,
  retryScope,
  refetch,
}: ChampionPreviewProps) {
  const retry = useRetryAction(retryScope, refetch);
  const firstLoad = loading && !retry.pending;
  const held = retry.holdEmpty;
  const shownBuild = held ? undefined : build;
  const problem = failed || retry.pending;
  const problemText = build ? "Champion details couldn’t be refreshed." : "Champion details couldn’t be loaded.";

  return (
    <section aria-label="Your champion preview" className="glass-card rounded-2xl p-4" data-champion-preview={championId || "none"}>
      <MotionContainer
        transitionKey={`${championId}:${String(build?.updatedAt ?? "")}`}
        keepHeight={championId > 0 && !lockedIn && (loading || held)}
      >
        {championId <= 0 ? (
          <div className="flex items-center gap-4 py-2">
            <span className="flex size-14 items-center justify-center rounded-full bg-[var(--glass-bg)]">
              <UserRound size={28} aria-hidden className="text-[var(--muted-foreground)]" />
            </span>
            <div>
              <p className="text-xs text-[var(--muted-foreground)]">Your champion</p>
              <h2 className="text-lg font-semibold">Choose your champion</h2>
              <p className="text-sm text-[var(--muted-foreground)]">Hover a champion in the client or choose a suggestion.</p>
            </div>
          </div>
        ) : (
          <>
            <MotionContainer transitionKey={pickStatus} animateHeight={false}>
              <ChampionSummary
                champion={{ id: championId, name: championName ?? build?.champion?.name ?? "Selected champion" }}
                lane={build?.lane}
                stats={shownBuild?.stats}
                status={pickStatus}
                loading={firstLoad}
              />
            </MotionContainer>
            {buildHidden && <p className="mt-2 text-sm text-[var(--muted-foreground)]">Lock in to see the full build.</p>}
            {firstLoad ? (
              lockedIn ? (
                // Locked in, the matchups come folded: the placeholder stands
                // in the folded block's place, at its height.
                <div aria-label="Loading champion matchups" role="status" className="mt-4 border-t border-[var(--glass-border)] pt-4">
                  <div className="h-7 w-56 animate-pulse rounded-md bg-[var(--glass-bg)]" />
                </div>
              ) : (
                <div aria-label="Loading champion matchups" role="status" className="mt-4 h-40 animate-pulse rounded-xl bg-[var(--glass-bg)]" />
              )
            ) : null}
            {!firstLoad && problem && (
              <div className="mt-4 flex items-center justify-between gap-3 text-sm" data-preview-retry>
                <span className="text-[var(--muted-foreground)]">{retry.feedback ?? problemText}</span>
                <RetryButton pending={retry.pending} label="Retry champion details" onRetry={() => retry.run(problemText, !build)} />
              </div>
            )}
            {shownBuild && !firstLoad && <ChampionMatchups key={`${championId}:${build?.queue}:${firstRole}`} data={shownBuild} defaultRole={firstRole} embedded lockedIn={lockedIn} />}
          </>
        )}
      </MotionContainer>
    </section>
  );
}
