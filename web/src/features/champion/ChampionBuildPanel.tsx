// The build of one champion: summary, runes and spells, items and matchups.
// The champion page and the champion-select page both show it.
import { ArrowRightToLine, Check, ChevronRight, LoaderCircle } from "lucide-react";
import type { ReactNode } from "react";
import type { AbilitySlot, ChampionBuild } from "../../bridge/types";
import { TooltipFrame } from "../../components/DescriptionTooltip";
import { GameAssetIconView, SummonerSpellIconView } from "../../components/icons";
import { MotionContainer } from "../../components/motion";
import { useSummonerSpells } from "../../gamedata";
import { ChampionMatchups, ChampionSummary, ItemBuildCard } from "./BuildParts";
import { useChampionAbilities, useQueryLoading } from "./panelQueries";
import { RuneEditor } from "./RuneEditor";
import { recommendedSpells, spellModeFor, spellOptionsFor, type RuneSelection, type SpellPair, type SpellSlot } from "./rules";
import { SummonerSpellPicker } from "./SummonerSpellPicker";
import { TooltipCard } from "./TooltipCard";

export type ImportButtonState = "idle" | "pending" | "ok" | "error";

export function ImportButton({
  state,
  onClick,
  disabled,
  error,
  reason,
}: {
  state: ImportButtonState;
  onClick: () => void;
  disabled?: boolean;
  /** The failure's text, a second tooltip line in "error". */
  error?: string;
  /** Why the button is disabled, shown as its tooltip. */
  reason?: string;
}) {
  const tip =
    reason ??
    (state === "error" ? (
      <span className="flex flex-col">
        <span>Import failed — retry</span>
        {error && <span className="text-[var(--muted-foreground)]">{error}</span>}
      </span>
    ) : (
      "Import to League client"
    ));
  // A disabled button takes no pointer events: the tooltip's frame gets them, and tells why.
  return (
    <TooltipFrame content={tip}>
      <button
        type="button"
        aria-label="Import to client"
        aria-busy={state === "pending" || undefined}
        data-import-button={state}
        disabled={disabled}
        onClick={onClick}
        className="inline-flex h-7 items-center gap-1.5 rounded-full bg-[var(--primary)] px-3 text-xs font-semibold text-[var(--primary-foreground)] disabled:pointer-events-none disabled:opacity-50"
      >
        {state === "pending" ? (
          <LoaderCircle size={14} aria-hidden className="animate-spin" />
        ) : state === "ok" ? (
          <Check size={14} aria-hidden className="text-[oklch(45%_0.15_160)]" />
        ) : (
          <ArrowRightToLine size={14} aria-hidden />
        )}
        Import
      </button>
    </TooltipFrame>
  );
}

export function AbilityIcon({ slot, ability }: { slot: string; ability?: AbilitySlot | null }) {
  const title = ability?.name ? `${slot} — ${ability.name}` : slot;
  return (
    <TooltipFrame
      content={<TooltipCard icon={<GameAssetIconView path={ability?.icon} size={32} className="rounded-md" />} title={title} description={ability?.description} />}
    >
      <span className="relative inline-flex" data-ability={slot}>
        <GameAssetIconView path={ability?.icon} alt={title} size={36} className="rounded-md" />
        <span className="absolute -right-1 -bottom-1 rounded bg-[var(--popover)] px-1 text-[10px] font-bold ring-1 ring-[var(--glass-border)]">
          {slot}
        </span>
      </span>
    </TooltipFrame>
  );
}

export function SpellsAndSkillOrder({
  data,
  spellSelection,
  onSpellsChange,
  hasPreferredSpells,
  gameMode,
  spellPosition = "",
}: {
  data: ChampionBuild;
  spellSelection?: SpellPair;
  onSpellsChange?: (pair: SpellPair | null) => void;
  hasPreferredSpells?: boolean;
  gameMode?: string;
  spellPosition?: string;
}) {
  const catalogue = useSummonerSpells();
  const spellsLoading = useQueryLoading(["summonerSpells"]);
  const abilities = useChampionAbilities(data.champion?.id).data;
  const pair = spellSelection ?? recommendedSpells(data);
  const replyNames = data.summonerSpells?.[0]?.spells ?? [];
  const nameOf = (id: number) => catalogue?.get(id)?.name ?? replyNames.find((s) => s.id === id)?.name ?? "Summoner spell";
  const mode = spellModeFor(data.queue, gameMode);
  const options = spellOptionsFor(catalogue?.values(), mode);
  const order = (data.skillPriority?.order ?? []).map((l) => String(l).toUpperCase()).filter((l) => l === "Q" || l === "W" || l === "E");
  const championId = data.champion?.id ?? 0;

  return (
    <div className="grid grid-cols-2 gap-4">
      <div>
        <h5 className="mb-2 text-xs font-semibold text-[var(--muted-foreground)]">Summoner Spells</h5>
        {!pair ? (
          <p className="text-sm text-[var(--muted-foreground)]">Unavailable.</p>
        ) : (
          <div className="flex flex-col items-start gap-2">
            <div className="flex gap-2" data-spell-pair={`${pair.spell1Id},${pair.spell2Id}`}>
              {(["spell1Id", "spell2Id"] as SpellSlot[]).map((slot) =>
                onSpellsChange ? (
                  <SummonerSpellPicker
                    key={`${championId}:${mode}:${slot}`}
                    pair={pair}
                    slot={slot}
                    name={nameOf(pair[slot])}
                    options={options}
                    loading={spellsLoading}
                    onChange={onSpellsChange}
                    position={spellPosition}
                  />
                ) : (
                  <TooltipFrame
                    key={slot}
                    content={
                      <TooltipCard
                        icon={<SummonerSpellIconView spellId={pair[slot]} size={32} />}
                        title={nameOf(pair[slot])}
                        description={catalogue?.get(pair[slot])?.description}
                      />
                    }
                  >
                    <SummonerSpellIconView spellId={pair[slot]} name={nameOf(pair[slot])} size={40} className="rounded-md" />
                  </TooltipFrame>
                ),
              )}
            </div>
            {hasPreferredSpells && onSpellsChange && (
              <button type="button" onClick={() => onSpellsChange(null)} className="text-xs text-[var(--primary)] hover:underline">
                Use recommended spells
              </button>
            )}
          </div>
        )}
      </div>
      <div>
        <h5 className="mb-2 text-xs font-semibold text-[var(--muted-foreground)]">Spell Order</h5>
        {order.length === 0 ? (
          <p className="text-sm text-[var(--muted-foreground)]">Unavailable.</p>
        ) : (
          <div className="flex items-center gap-1.5" data-skill-order={order.join("")}>
            {order.map((l, i) => (
              <span key={i} className="inline-flex items-center gap-1.5">
                {i > 0 && <ChevronRight size={14} aria-hidden className="text-[var(--muted-foreground)]" />}
                <AbilityIcon slot={l} ability={abilities?.[l.toLowerCase() as "q" | "w" | "e"]} />
              </span>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}

export interface ChampionBuildPanelProps {
  data: ChampionBuild;
  defaultMatchupRole?: string;
  showMatchups?: boolean;
  showSummary?: boolean;
  runeActions?: ReactNode;
  enemyBuild?: ReactNode;
  runeSelection?: RuneSelection;
  onRuneChange?: (s: RuneSelection) => void;
  spellSelection?: SpellPair;
  onSpellsChange?: (pair: SpellPair | null) => void;
  hasPreferredSpells?: boolean;
  gameMode?: string;
  spellPosition?: string;
}

export function ChampionBuildPanel({
  data,
  defaultMatchupRole,
  showMatchups = true,
  showSummary = true,
  runeActions,
  enemyBuild,
  runeSelection,
  onRuneChange,
  spellSelection,
  onSpellsChange,
  hasPreferredSpells,
  gameMode,
  spellPosition,
}: ChampionBuildPanelProps) {
  const id = data.champion?.id ?? 0;
  const matchupRole = defaultMatchupRole ?? data.lane;
  const position = spellPosition ?? (data.queue === "ranked" ? data.lane : "");
  const take = (list: { item: { id: number; name: string } }[] | undefined) => (list ?? []).slice(0, 4).map((e) => e.item);
  return (
    <MotionContainer animateHeight={false} transitionKey={`${id}:${data.queue}:${data.lane}:${data.tier}:${data.region}`}>
      <div className="flex flex-col gap-4" data-build-panel={id}>
        {showSummary && data.champion && (
          <div className="glass-card rounded-2xl p-4">
            <ChampionSummary champion={data.champion} lane={data.lane} stats={data.stats} />
          </div>
        )}
        <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
          <section aria-label="Runes and spells" className="glass-card rounded-2xl p-4 md:col-span-2">
            <h3 className="mb-3 text-sm font-semibold">Runes and spells</h3>
            {runeActions && (
              <MotionContainer>
                <div className="mb-3">{runeActions}</div>
              </MotionContainer>
            )}
            <RuneEditor data={data} selection={runeSelection} onChange={onRuneChange} />
            <hr className="my-4 border-[var(--glass-border)]" />
            <section aria-label="Summoner spells and skill order">
              <SpellsAndSkillOrder
                data={data}
                spellSelection={spellSelection}
                onSpellsChange={onSpellsChange}
                hasPreferredSpells={hasPreferredSpells}
                gameMode={gameMode}
                spellPosition={position}
              />
            </section>
          </section>
          <section aria-label="Champion item build" className="glass-card rounded-2xl p-4">
            <h3 className="mb-3 text-sm font-semibold">Champion item build</h3>
            <ItemBuildCard
              key={`${id}:${data.queue}:${data.lane}`}
              starting={data.startingItems?.[0]}
              coreBuild={data.coreBuild?.[0]}
              lateSlots={[
                { label: "4th", picks: take(data.item4) },
                { label: "5th", picks: take(data.item5) },
                { label: "6th", picks: take(data.item6) },
              ]}
              enemyBuild={enemyBuild}
            />
          </section>
        </div>
        {showMatchups && <ChampionMatchups key={`${id}:${data.queue}:${matchupRole}`} data={data} defaultRole={matchupRole} />}
      </div>
    </MotionContainer>
  );
}
