// The champion page: the relay's build for one champion under the page's
// filters, editable and importable into the League client.
import { useQuery } from "@tanstack/react-query";
import { TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useParams } from "react-router";
import { toast } from "sonner";
import { invokeWithReport } from "../../analytics/report";
import { errorMessage } from "../../bridge";
import { EmptyState } from "../../components/EmptyState";
import { BuildModeSelect, LaneToggle, RankSelect, RegionSelect } from "../../components/filters";
import { MotionContainer } from "../../components/motion";
import { trackEvent } from "../../analytics/analytics";
import { statsLaneToPosition, toStatsLane, type BuildMode, type LaneId, type RankId, type RegionId } from "../../gamedata/vocabulary";
import { useChampSelect, useLcuConnected } from "../../state";
import { autoImport } from "../../stores/settings";
import { ChampionBuildPanel, ImportButton, type ImportButtonState } from "./ChampionBuildPanel";
import { importSpellPair } from "./importSpellPair";
import { championBuildQuery, useRuneTrees } from "./queries";
import { RUNES_UNAVAILABLE, runesNotShownReason } from "./RuneEditor";
import { isWritableSelection, runePageArgs } from "./rules";
import { CustomSetupBadge, SaveSetupToggle } from "./SetupControls";
import { useBuildSelection } from "./useBuildSelection";

const routeLane = (lane: string | undefined): LaneId => statsLaneToPosition(lane) ?? "all";

export function ChampionPage() {
  const { slug = "", tier: routeTier, lane: routeLaneSeg, region: routeRegion } = useParams();
  const settings = autoImport.use();
  const connected = useLcuConnected();
  const snapshot = useChampSelect();

  const [mode, setMode] = useState<BuildMode>("ranked");
  const [rank, setRank] = useState<RankId | undefined>(routeTier as RankId | undefined);
  const [region, setRegion] = useState<RegionId | undefined>(routeRegion as RegionId | undefined);
  const filterKey = `${slug}|${routeLaneSeg ?? ""}`;
  const [laneState, setLaneState] = useState({ key: filterKey, lane: routeLane(routeLaneSeg), chosen: routeLaneSeg !== undefined });
  // The route's slug or lane segment changed: the lane starts again from it.
  if (laneState.key !== filterKey) setLaneState({ key: filterKey, lane: routeLane(routeLaneSeg), chosen: routeLaneSeg !== undefined });
  const ready = laneState.key === filterKey;

  useEffect(() => {
    trackEvent("champion.viewed", { slug: slug || null, tier: routeTier ?? null, lane: routeLaneSeg ?? null, region: routeRegion ?? null });
  }, [slug, routeTier, routeLaneSeg, routeRegion]);

  const effectiveRank = rank ?? settings.tier;
  const effectiveRegion = region ?? settings.region;
  const queryLane = mode === "ranked" && laneState.chosen ? toStatsLane(laneState.lane) : undefined;
  const query = useQuery({
    ...championBuildQuery(slug, mode, effectiveRank, effectiveRegion, queryLane),
    enabled: !!slug && ready,
  });
  const data = query.data;
  const shownLane = mode === "ranked" && !laneState.chosen && data?.lane ? routeLane(data.lane) : laneState.lane;
  // One position for the spell picker, the Smite rule and the spell import:
  // the lane the picker shows. Without a chosen lane that is the reply's,
  // so a jungle build keeps Smite as it does in champion select.
  const spellPosition = mode === "ranked" ? shownLane : "";

  const selection = useBuildSelection(data?.champion?.id, mode, queryLane ?? data?.lane ?? "", data, spellPosition);

  const [importState, setImportState] = useState<{ state: ImportButtonState; run: number; error?: string }>({ state: "idle", run: 0 });
  const runs = useRef(0);
  const timers = useRef<number[]>([]);
  useEffect(() => () => timers.current.forEach((t) => clearTimeout(t)), []);
  const finish = (run: number, state: ImportButtonState, error?: string) => {
    setImportState((cur) => (cur.run === run ? { state, run, error } : cur));
    const t = window.setTimeout(
      () => setImportState((cur) => (cur.run === run ? { state: "idle", run } : cur)),
      state === "ok" ? 1500 : 2500,
    );
    timers.current.push(t);
  };

  const runImport = async () => {
    const s = selection.selection;
    if (!s || !data?.champion) return;
    trackEvent("champion.applied_to_client", { championId: data.champion.id, source: "/champion" });
    const run = ++runs.current;
    setImportState({ state: "pending", run });
    const preference = selection.spellImportPreference;
    const spells =
      snapshot.phase === "ChampSelect" && preference
        ? importSpellPair({
            data,
            position: shownLane,
            userSpell1Id: snapshot.spell1Id,
            userSpell2Id: snapshot.spell2Id,
            preferredSpells: preference,
          })
        : Promise.resolve(null);
    const [runes, spellResult] = await Promise.all([
      // A page without rune data is never written; the spells still are.
      isWritableSelection(s)
        ? invokeWithReport("lcu_apply_rune_page", { args: runePageArgs(s, data.champion.name) }).then(
            (r) => ({ ok: true as const, r }),
            (e: unknown) => ({ ok: false as const, message: errorMessage(e) }),
          )
        : Promise.resolve({ ok: false as const, message: RUNES_UNAVAILABLE }),
      spells,
    ]);
    if (!runes.ok) {
      finish(run, "error", runes.message);
      return;
    }
    if (runes.r?.status === "nofreeslot") {
      toast.error("No free rune page slot", { description: "Delete a rune page in the League client, then apply again." });
      finish(run, "error", "No free rune page slot");
      return;
    }
    if (spellResult?.kind === "error") {
      toast.error("Runes imported, but spell import failed", { description: spellResult.message });
      finish(run, "error", spellResult.message);
      return;
    }
    finish(run, "ok");
  };

  const pending = importState.state === "pending";
  // Nothing is imported that the page cannot show.
  const importBlocked = runesNotShownReason(useRuneTrees());
  const runeActions = (
    <div aria-label="Build configuration and imports" role="group" className="flex flex-wrap items-center gap-2">
      {selection.isCustom && <CustomSetupBadge remembered={selection.remembered} onReset={selection.resetToDefault} disabled={!selection.selection} />}
      <div className="ml-auto flex items-center gap-2">
        {connected && (
          <ImportButton
            state={importState.state}
            error={importState.error}
            onClick={() => void runImport()}
            disabled={!selection.selection || pending || importBlocked !== undefined}
            reason={importBlocked}
          />
        )}
        <SaveSetupToggle remembered={selection.remembered} onToggle={selection.toggleRemember} disabled={!selection.selection} />
      </div>
    </div>
  );

  let detail;
  if (data) {
    detail = (
      <ChampionBuildPanel
        data={data}
        defaultMatchupRole={toStatsLane(laneState.lane) ?? "all"}
        runeActions={runeActions}
        runeSelection={selection.selection}
        onRuneChange={selection.onRuneChange}
        spellSelection={selection.spells}
        onSpellsChange={selection.onSpellsChange}
        hasPreferredSpells={!!selection.preferredSpells}
        spellPosition={spellPosition}
      />
    );
  } else if (query.isError) {
    detail = <EmptyState icon={TriangleAlert} card={false} className="py-16" title="No data available" description={errorMessage(query.error)} />;
  } else {
    detail = <div aria-label="Loading champion build" role="status" className="h-[32rem] animate-pulse rounded-2xl bg-[var(--glass-bg)]" />;
  }

  return (
    <section data-screen="ChampionPage" className="glass-card mt-4 flex flex-col gap-4 rounded-3xl p-4">
      <div className="flex flex-wrap items-center gap-2" data-filter-line>
        <BuildModeSelect value={mode} onChange={setMode} />
        {mode === "ranked" && <LaneToggle value={shownLane} onChange={(lane) => setLaneState({ key: filterKey, lane, chosen: true })} />}
        <RankSelect value={effectiveRank} onChange={setRank} />
        <RegionSelect value={effectiveRegion} onChange={setRegion} />
      </div>
      <MotionContainer>{detail}</MotionContainer>
    </section>
  );
}
