// The champion-select screen: the bans, the player's champion, the draft
// analysis while a draft is on, and the build with its automatic import.
//
// The draft analysis (features/draft):
// - the bans strip at the top, inside the MotionContainer;
// - while `draftShown`, the draft section, built afresh for every position
//   in use; it places `renderBuildSection(enemyBuild?)` last, with the
//   recommended-items view as the item card's "Vs enemy team" content.
// - The scroll after lock-in waits while `useIsFetching` counts queries
//   under ["opponent-build", current champion].
import { useIsFetching, useQuery, useQueryClient } from "@tanstack/react-query";
import { TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { errorMessage } from "../../bridge";
import { EmptyState } from "../../components/EmptyState";
import { LaneToggle, RankSelect, RegionSelect } from "../../components/filters";
import { MotionContainer, prefersReducedMotion } from "../../components/motion";
import { trackEvent } from "../../analytics/analytics";
import { useChampionList } from "../../gamedata";
import { toStatsLane, type LaneId, type RankId, type RegionId } from "../../gamedata/vocabulary";
import { currentChampionId, isInChampSelect, isInMatch, snapshotBuildMode, snapshotPosition, useChampSelect } from "../../state";
import { autoImport, champSelect as champSelectSettings } from "../../stores/settings";
import { championAbilitiesQuery, ChampionBuildPanel, championBuildQuery, CustomSetupBadge, runeTreesQuery, SaveSetupToggle, useBuildSelection } from "../champion";
import { BansStrip, DraftAnalysisSection } from "../draft";
import { ImportStatusBadge, useAutoImport } from "../import";
import { ChampionPreview, type PickStatus } from "./ChampionPreview";
import { useKeepPlace } from "./keepPlace";
import { smoothScrollIntoView } from "./smoothScroll";

export const SCROLL_DELAY_MS = 250;

export function ChampSelectPage() {
  const snapshot = useChampSelect();
  const settings = autoImport.use();
  const { showHoverBuild } = champSelectSettings.use();
  const champions = useChampionList();

  const inMatch = isInMatch(snapshot);
  const inChampSelect = isInChampSelect(snapshot);
  const championId = currentChampionId(snapshot);
  const buildMode = snapshotBuildMode(snapshot);
  const assigned = snapshotPosition(snapshot);
  const champion = championId > 0 ? champions?.find((c) => c.id === championId) : undefined;

  const buildShown =
    championId > 0 &&
    inMatch &&
    (showHoverBuild || !inChampSelect || snapshot.pickLockedIn || (!snapshot.canHoverChampion && snapshot.championId > 0));
  const pickStatus: PickStatus = snapshot.pickLockedIn ? "Locked in" : inChampSelect && snapshot.canHoverChampion ? "Hovering" : "Selected";

  // The lane picker's choice lasts while the draft's scope stays the same.
  const scope = `${snapshot.queueId}:${snapshot.gameMode}:${snapshot.localCellId}:${assigned}`;
  const [laneChoice, setLaneChoice] = useState<{ scope: string; lane: LaneId } | null>(null);
  const position: LaneId = laneChoice && laneChoice.scope === scope ? laneChoice.lane : assigned;

  // The filters start from the settings and go back to them when the build
  // mode or either setting changes.
  const filterScope = `${buildMode}|${settings.tier}|${settings.region}`;
  const [filters, setFilters] = useState<{ scope: string; tier: RankId; region: RegionId }>({
    scope: filterScope,
    tier: settings.tier,
    region: settings.region,
  });
  const current = filters.scope === filterScope ? filters : { scope: filterScope, tier: settings.tier, region: settings.region };
  if (current !== filters) setFilters(current);
  const statsLane = buildMode === "ranked" ? toStatsLane(position) : undefined;

  const query = useQuery(championBuildQuery(champion?.slug, buildMode, current.tier, current.region, statsLane));
  // What the build panel asks for once it is drawn does not wait on the
  // build: asked beside it, under the keys the panel reads, so the panel
  // finds them in the cache.
  const client = useQueryClient();
  useEffect(() => {
    if (!inMatch || championId <= 0) return;
    void client.prefetchQuery(runeTreesQuery);
    void client.prefetchQuery(championAbilitiesQuery(championId));
  }, [client, inMatch, championId]);
  const build = query.data;
  const firstLoad = query.isPending && query.fetchStatus === "fetching";

  const selection = useBuildSelection(championId || undefined, buildMode, statsLane ?? build?.lane ?? "", build, position);
  const imports = useAutoImport({
    build,
    selection: selection.selection,
    position,
    spellPreference: selection.spellImportPreference,
  });

  const bansStrip: ReactNode = (
    <BansStrip bannedChampionIds={snapshot.bannedChampionIds} myTeamBans={snapshot.myTeamBans} theirTeamBans={snapshot.theirTeamBans} />
  );

  // Item 3 (draft analysis): shown in a ranked draft of the classic mode.
  const draftShown = inChampSelect && buildMode === "ranked" && (snapshot.gameMode === "" || snapshot.gameMode === "CLASSIC");

  const section = useRef<HTMLElement | null>(null);
  const screen = useRef<HTMLElement | null>(null);
  useKeepPlace(screen, section);
  const renderBuildSection = (enemyBuild?: ReactNode): ReactNode => {
    if (!buildShown) return null;
    const actions = (
      <div aria-label="Build configuration and imports" role="group" className="flex flex-wrap items-center gap-2">
        {selection.isCustom && <CustomSetupBadge remembered={selection.remembered} onReset={selection.resetToDefault} disabled={!selection.selection} />}
        <div className="ml-auto flex items-center gap-2">
          <ImportStatusBadge
            status={imports.status}
            automatic={settings.enabled}
            disabled={!imports.canApply}
            onRunes={() => {
              if (championId > 0) trackEvent("champion.applied_to_client", { championId, source: "/champ-select" });
              imports.runes("manual");
            }}
            onSpells={() => imports.spells("manual")}
          />
          <SaveSetupToggle remembered={selection.remembered} onToggle={selection.toggleRemember} disabled={!selection.selection} />
        </div>
      </div>
    );
    let body: ReactNode = null;
    if (firstLoad) {
      body = <div aria-label="Loading champion build" role="status" className="h-[28rem] animate-pulse rounded-2xl bg-[var(--glass-bg)]" />;
    } else if (build) {
      body = (
        <ChampionBuildPanel
          data={build}
          showSummary={false}
          showMatchups={false}
          runeActions={actions}
          enemyBuild={enemyBuild}
          runeSelection={selection.selection}
          onRuneChange={selection.onRuneChange}
          spellSelection={selection.spells}
          onSpellsChange={selection.onSpellsChange}
          hasPreferredSpells={!!selection.preferredSpells}
          gameMode={snapshot.gameMode}
          spellPosition={buildMode === "aram" ? "" : position}
        />
      );
    } else if (query.isError) {
      body = <EmptyState icon={TriangleAlert} card={false} className="py-12" title="No data available" description={errorMessage(query.error)} />;
    }
    return (
      <section ref={section} aria-label="Champion build" className="flex flex-col gap-4 scroll-mt-[1rem]" data-build-section>
        <div className="flex flex-wrap items-center gap-2" data-filter-line>
          {buildMode === "ranked" && <LaneToggle value={position} onChange={(lane) => setLaneChoice({ scope, lane })} />}
          <RankSelect value={current.tier} onChange={(tier) => setFilters({ ...current, tier })} />
          <RegionSelect value={current.region} onChange={(region) => setFilters({ ...current, region })} />
        </div>
        <MotionContainer transitionKey={`${championId}:${String(build?.updatedAt ?? "")}`} animateHeight={false}>
          {body}
        </MotionContainer>
      </section>
    );
  };

  // The scroll to the build after lock-in.
  const opponentBuildsInFlight = useIsFetching({ queryKey: ["opponent-build", championId] });
  const ready = buildShown && !firstLoad && opponentBuildsInFlight === 0;
  // Armed when the pick turns locked while the page is shown; arriving with
  // the pick already locked arms nothing.
  const [arming, setArming] = useState({ locked: snapshot.pickLockedIn, armed: false });
  if (arming.locked !== snapshot.pickLockedIn) setArming({ locked: snapshot.pickLockedIn, armed: snapshot.pickLockedIn });
  const armed = arming.locked === snapshot.pickLockedIn ? arming.armed : snapshot.pickLockedIn;
  const setArmed = (value: boolean) => setArming((a) => ({ ...a, armed: value }));
  // The animation is stopped by a change of the lock flag, the build-shown
  // flag or the readiness, and by leaving the page; not by the disarming
  // that starts it.
  const scrolling = useRef<(() => void) | null>(null);
  useEffect(
    () => () => {
      scrolling.current?.();
      scrolling.current = null;
    },
    [snapshot.pickLockedIn, buildShown, ready],
  );
  useEffect(() => {
    if (!armed || !ready) return;
    const reduced = prefersReducedMotion();
    const timer = setTimeout(
      () => {
        setArmed(false);
        if (section.current) scrolling.current = smoothScrollIntoView(section.current, reduced);
      },
      reduced ? 0 : SCROLL_DELAY_MS,
    );
    return () => clearTimeout(timer);
  }, [armed, ready, snapshot.pickLockedIn, buildShown]);

  const retryScope = `${championId}:${buildMode}:${position}:${current.tier}:${current.region}`;

  return (
    <section ref={screen} data-screen="ChampSelectPage" className="glass-card mt-4 flex flex-col gap-4 rounded-3xl p-4 [overflow-anchor:none]">
      <MotionContainer>{bansStrip}</MotionContainer>
      <ChampionPreview
        championId={championId}
        championName={champion?.name}
        pickStatus={pickStatus}
        buildHidden={championId > 0 && !buildShown}
        lockedIn={snapshot.pickLockedIn}
        build={build}
        firstRole={toStatsLane(position) ?? "all"}
        loading={firstLoad}
        failed={query.isError}
        retryScope={retryScope}
        refetch={() => query.refetch()}
      />
      {draftShown ? (
        <DraftAnalysisSection
          key={position}
          snapshot={snapshot}
          position={position}
          tier={current.tier}
          region={current.region}
          renderBuild={renderBuildSection}
          onPositionChange={(lane) => setLaneChoice({ scope, lane })}
        />
      ) : (
        renderBuildSection()
      )}
    </section>
  );
}
