// The draft analysis in champion select: suggestions, the team comparison
// and, once the player has locked in against revealed enemies, the item
// panel, followed by the page's build section. The build section stays the
// same element when the item panel comes in above it (its open pickers and
// tabs stay as they are): the panel draws its view for the build's "Vs enemy
// team" tab into a slot the build section holds.
import { useState } from "react";
import type { ChampSelectSnapshot } from "../../../bridge/types";
import type { LaneId } from "../../../gamedata/vocabulary";
import { currentChampionId } from "../../../state";
import { useLockInCollapse } from "../../champion";
import { useDraftAnalysis } from "../useDraftAnalysis";
import { DraftItemsPanel, type RenderBuild } from "./DraftItemsPanel";
import { PickSuggestionsPanel } from "./PickSuggestionsPanel";
import { TeamComparisonCard } from "./TeamComparisonCard";

export interface DraftAnalysisSectionProps {
  snapshot: ChampSelectSnapshot;
  /** The page's position in use (a page lane id). */
  position: string;
  tier: string;
  region: string;
  /** The page's build section, given the recommended-items view once there is one. */
  renderBuild: RenderBuild;
  /** Sets the page's position: offered beside the suggestions while no role is known. */
  onPositionChange?: (lane: LaneId) => void;
}

export function DraftAnalysisSection({ snapshot, position, tier, region, renderBuild, onPositionChange }: DraftAnalysisSectionProps) {
  // The suggestions' fold is held here: the analysis asks for the player's
  // pool only while they show.
  const fold = useLockInCollapse(snapshot.pickLockedIn);
  const analysis = useDraftAnalysis(snapshot, position, tier, region, fold.open);
  const me = currentChampionId(snapshot);
  const champion = me > 0 ? analysis.champions.get(me) : undefined;
  const items = snapshot.pickLockedIn && champion !== undefined && analysis.role !== undefined && analysis.enemies.length > 0;
  const [viewSlot, setViewSlot] = useState<HTMLElement | null>(null);
  // Once the first replies are all in, the analysis has settled.
  const [settled, setSettled] = useState(false);
  if (!settled && !analysis.loading && !analysis.fetching) setSettled(true);
  return (
    <div className="flex flex-col gap-3" data-draft-analysis>
      <PickSuggestionsPanel
        snapshot={snapshot}
        analysis={analysis}
        open={fold.open}
        onOpenChange={fold.onOpenChange}
        position={position}
        onPositionChange={onPositionChange}
      />
      <TeamComparisonCard
        allies={analysis.allies}
        enemies={analysis.enemies}
        champions={analysis.champions}
        comparison={analysis.comparison}
        includesHover={me > 0 && !snapshot.pickLockedIn}
        settled={settled || (!analysis.loading && !analysis.fetching)}
      />
      {items && (
        <DraftItemsPanel
          // A new panel (scope and accepted region forgotten) for every change of champion or role.
          key={`${champion.id}:${analysis.role}`}
          champion={champion}
          role={analysis.role!}
          enemies={analysis.enemies}
          champions={analysis.champions}
          tier={tier}
          region={region}
          patch={analysis.patch}
          loading={analysis.loading}
          viewSlot={viewSlot}
        />
      )}
      {renderBuild(items ? <div ref={setViewSlot} data-enemy-build-slot /> : undefined)}
    </div>
  );
}
