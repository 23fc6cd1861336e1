// Item descriptions: the stat lines of the stats block, their styles, and the
// body shown under them with the game's keyword tags as coloured spans.
import { sanitizeDescription, type SanitizedHtml, type TranslationTable } from "./sanitize";
import abilityPower from "./stat-icons/ability-power.svg";
import armor from "./stat-icons/armor.svg";
import attackDamage from "./stat-icons/attack-damage.svg";
import attackSpeed from "./stat-icons/attack-speed.svg";
import critChance from "./stat-icons/crit-chance.svg";
import critDamage from "./stat-icons/crit-damage.svg";
import energy from "./stat-icons/energy.svg";
import energyRegen from "./stat-icons/energy-regen.svg";
import gold from "./stat-icons/gold.svg";
import healShieldPower from "./stat-icons/heal-shield-power.svg";
import health from "./stat-icons/health.svg";
import healthRegen from "./stat-icons/health-regen.svg";
import lethality from "./stat-icons/lethality.svg";
import lifeSteal from "./stat-icons/life-steal.svg";
import magicPenetration from "./stat-icons/magic-penetration.svg";
import magicResist from "./stat-icons/magic-resist.svg";
import mana from "./stat-icons/mana.svg";
import manaRegen from "./stat-icons/mana-regen.svg";
import movementSpeed from "./stat-icons/movement-speed.svg";
import omnivamp from "./stat-icons/omnivamp.svg";
import range from "./stat-icons/range.svg";
import tenacity from "./stat-icons/tenacity.svg";

export interface StatStyle {
  /** The pictogram's address, or "" for none. */
  icon: string;
  color: string;
}

export interface StatStyleRow extends StatStyle {
  pattern: RegExp;
}

export interface ItemStatLine {
  value: string;
  label: string;
  meta: StatStyle;
}

/** The style of a label that matches no row: no icon, the muted text colour. */
export const DEFAULT_STAT_STYLE: StatStyle = { icon: "", color: "var(--muted-foreground)" };

// The first row whose pattern matches anywhere in the label wins, so the
// longer names come before the words they contain (health regen before
// health, critical strike damage before critical, magic resist before armor).
export const itemStatStyles: readonly StatStyleRow[] = [
  { pattern: /health regen/i, icon: healthRegen, color: "#4ea374" },
  { pattern: /mana regen/i, icon: manaRegen, color: "#4a9fd0" },
  { pattern: /energy regen/i, icon: energyRegen, color: "#e8c247" },
  { pattern: /attack damage/i, icon: attackDamage, color: "#e89a3c" },
  { pattern: /ability power/i, icon: abilityPower, color: "#a088e8" },
  { pattern: /attack speed/i, icon: attackSpeed, color: "#e8c247" },
  { pattern: /ability haste/i, icon: healthRegen, color: "#8ab4bf" },
  { pattern: /move(ment)? speed/i, icon: movementSpeed, color: "#6fa3ad" },
  { pattern: /life ?steal/i, icon: lifeSteal, color: "#e25d4a" },
  { pattern: /omnivamp/i, icon: omnivamp, color: "#e25d4a" },
  { pattern: /critical strike damage/i, icon: critDamage, color: "#e25d4a" },
  { pattern: /critical( strike)?( chance)?/i, icon: critChance, color: "#e25d4a" },
  { pattern: /lethality|armor penetration/i, icon: lethality, color: "#d95647" },
  { pattern: /magic penetration/i, icon: magicPenetration, color: "#d95647" },
  { pattern: /magic resist/i, icon: magicResist, color: "#5ab5c5" },
  { pattern: /armor/i, icon: armor, color: "#c9a876" },
  { pattern: /heal(ing)? and shield power/i, icon: healShieldPower, color: "#4ea374" },
  { pattern: /tenacity/i, icon: tenacity, color: "#c9a876" },
  { pattern: /health/i, icon: health, color: "#4ea374" },
  { pattern: /energy/i, icon: energy, color: "#e8c247" },
  { pattern: /mana/i, icon: mana, color: "#4a9fd0" },
  { pattern: /range/i, icon: range, color: "#c9a876" },
  { pattern: /gold/i, icon: gold, color: "#f0c040" },
];

export function statStyleFor(label: string): StatStyle {
  const row = itemStatStyles.find((r) => r.pattern.test(label));
  return row ? { icon: row.icon, color: row.color } : DEFAULT_STAT_STYLE;
}

const KEYWORD_TAGS = [
  "attention",
  "passive",
  "active",
  "physicalDamage",
  "scaleAD",
  "magicDamage",
  "scaleAP",
  "trueDamage",
  "status",
  "healing",
  "scaleHealth",
  "speed",
  "scaleMana",
  "scaleArmor",
  "keywordMajor",
  "keywordStealth",
  "OnHit",
  "rarityGeneric",
];

/** The item markup's keyword tags (lower case) to the classes of the description surface. */
export const itemKeywordClasses: TranslationTable = Object.freeze(
  Object.fromEntries(KEYWORD_TAGS.map((t) => [t.toLowerCase(), `item-${t.toLowerCase()}`])),
);

const STATS_OPEN = /<stats(?:\s[^>]*)?>/i;
const STATS_CLOSE = /<\/stats\s*>/i;
const STATS_BLOCKS = /<stats(?:\s[^>]*)?>[\s\S]*?<\/stats\s*>/gi;
const LINE_BREAK = /<br\s*\/?\s*>/i;
const ANY_TAG = /<[^>]*>/g;
const STAT_NUMBER = /^([+-]?\d+(?:\.\d+)?%?)\s+(\S.*)$/;

/** The text of the first stats block, or null without one. */
function firstStatsBlock(description: string): string | null {
  const open = STATS_OPEN.exec(description);
  if (!open) return null;
  const rest = description.slice(open.index + open[0].length);
  const close = STATS_CLOSE.exec(rest);
  return close ? rest.slice(0, close.index) : null;
}

/** The stat lines of an item description's first stats block. */
export function parseItemStats(description: string): ItemStatLine[] {
  const block = firstStatsBlock(description);
  if (block === null) return [];
  const lines: ItemStatLine[] = [];
  for (const raw of block.split(new RegExp(LINE_BREAK.source, "gi"))) {
    const piece = raw.replace(ANY_TAG, "").replace(/\s+/g, " ").trim();
    if (piece === "") continue;
    const m = STAT_NUMBER.exec(piece);
    if (m) lines.push({ value: m[1], label: m[2], meta: statStyleFor(m[2]) });
    else lines.push({ value: "", label: piece, meta: DEFAULT_STAT_STYLE });
  }
  return lines;
}

/** The HTML shown under the stat lines of an item's tooltip. */
export function itemDescriptionBody(description: string): SanitizedHtml {
  const withoutStats = description.replace(STATS_BLOCKS, "").replace(/<li>/gi, "");
  // Removing whole line-break tags from sanitised markup keeps it sanitised.
  return sanitizeDescription(withoutStats, itemKeywordClasses).replace(/^(?:\s*<br>\s*)+/, "") as SanitizedHtml;
}
