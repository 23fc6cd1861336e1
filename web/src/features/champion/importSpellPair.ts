// Writes the planned spell pair into champion select, when there is one to write.
import { errorMessage, invoke } from "../../bridge";
import type { ChampionBuild } from "../../bridge/types";
import { planSpellImport, recommendedSpells, type SpellPair } from "./rules";

export const NO_SPELL_DATA = "No spell data available";

export type SpellImportResult = { kind: "ok"; changed: boolean } | { kind: "needs-flash" } | { kind: "error"; message: string };

export interface SpellImportInput {
  data: Pick<ChampionBuild, "queue" | "summonerSpells">;
  position: string;
  userSpell1Id: number;
  userSpell2Id: number;
  preferredSpells?: SpellPair | null;
  force?: boolean;
}

export async function importSpellPair({
  data,
  position,
  userSpell1Id,
  userSpell2Id,
  preferredSpells,
  force = false,
}: SpellImportInput): Promise<SpellImportResult> {
  const base = preferredSpells ?? recommendedSpells(data);
  if (!base) return { kind: "error", message: NO_SPELL_DATA };
  // ARAM has no jungle: whatever lane the caller passes, Smite is never forced.
  const plan = planSpellImport(
    base,
    { spell1Id: userSpell1Id, spell2Id: userSpell2Id },
    data.queue === "aram" ? "all" : position,
    preferredSpells,
  );
  if (plan.needsFlash) return { kind: "needs-flash" };
  if (!plan.changed && !force) return { kind: "ok", changed: false };
  try {
    await invoke("lcu_set_my_spells", { spell1Id: plan.spell1Id, spell2Id: plan.spell2Id });
    return { kind: "ok", changed: true };
  } catch (err) {
    return { kind: "error", message: errorMessage(err, "") };
  }
}
