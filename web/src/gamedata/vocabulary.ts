// The filters of the statistics screens: rank bucket, region bucket, lane and
// build mode, with their labels and order (their pictures are drawn by the
// filter controls, components/filters/filterIcons.tsx), the conversions between
// the page's lane ids, the statistics relay's lane names and the League
// client's positions, and the tier grades. The ids are wire values: they
// travel unchanged to the statistics commands and into "settings.json";
// labels are for display only.
import type { ChampSelectSnapshot } from "../bridge/types";

export interface FilterOption<Id extends string = string> {
  readonly id: Id;
  readonly label: string;
}

export const rankOptions = [
  { id: "all", label: "All Ranks" },
  { id: "1trick", label: "1-Trick" },
  { id: "challenger", label: "Challenger" },
  { id: "grandmaster", label: "Grandmaster" },
  { id: "master", label: "Master" },
  { id: "diamond", label: "Diamond" },
  { id: "emerald_plus", label: "Emerald+" },
  { id: "emerald", label: "Emerald" },
  { id: "platinum", label: "Platinum" },
  { id: "gold", label: "Gold" },
  { id: "silver", label: "Silver" },
  { id: "bronze", label: "Bronze" },
  { id: "iron", label: "Iron" },
  { id: "unranked", label: "Unranked" },
] as const satisfies readonly FilterOption[];
export type RankId = (typeof rankOptions)[number]["id"];

export const regionOptions = [
  { id: "global", label: "Global" },
  { id: "na", label: "NA" },
  { id: "euw", label: "EUW" },
  { id: "eune", label: "EUNE" },
  { id: "kr", label: "KR" },
  { id: "jp", label: "JP" },
  { id: "br", label: "BR" },
  { id: "lan", label: "LAN" },
  { id: "las", label: "LAS" },
  { id: "oce", label: "OCE" },
  { id: "sg", label: "SG" },
  { id: "tr", label: "TR" },
  { id: "tw", label: "TW" },
  { id: "ru", label: "RU" },
  { id: "vn", label: "VN" },
] as const satisfies readonly FilterOption[];
export type RegionId = (typeof regionOptions)[number]["id"];

/** Lanes as the page names them; the label is the lane button's tooltip and its picture's text. */
export const laneOptions = [
  { id: "all", label: "All" },
  { id: "top", label: "Top" },
  { id: "jungle", label: "Jungle" },
  { id: "middle", label: "Middle" },
  { id: "bottom", label: "Bottom" },
  { id: "utility", label: "Utility" },
] as const satisfies readonly FilterOption[];
export type LaneId = (typeof laneOptions)[number]["id"];

/** The statistics relay's lane names. */
export type StatsLane = "top" | "jungle" | "middle" | "bottom" | "support";
export type OpponentRole = "all" | StatsLane;

/** The lanes under the statistics relay's names: these ids are statistics lanes, not page lane ids. */
export const opponentRoleOptions: readonly FilterOption<OpponentRole>[] = laneOptions.map((o) => ({
  id: o.id === "utility" ? "support" : o.id,
  label: o.label === "All" ? "All roles" : o.label === "Utility" ? "Support" : o.label,
}));

export const buildModeOptions = [
  { id: "ranked", label: "Ranked" },
  { id: "aram", label: "ARAM" },
  { id: "swift", label: "Swiftplay" },
] as const satisfies readonly FilterOption[];
export type BuildMode = (typeof buildModeOptions)[number]["id"];

/** The ids a stored filter may hold: anything else is not one of ours. */
export const rankIds: readonly RankId[] = rankOptions.map((o) => o.id);
export const regionIds: readonly RegionId[] = regionOptions.map((o) => o.id);

const own = <T>(table: Readonly<Record<string, T>>, key: string): T | undefined =>
  Object.hasOwn(table, key) ? table[key] : undefined;

const STATS_LANES: ReadonlySet<string> = new Set(["top", "jungle", "middle", "bottom"]);

/**
 * A page lane id to the `lane` argument of the statistics commands; no value
 * means the member is left out ("all", and anything that is not a page lane
 * id, such as "support").
 */
export function toStatsLane(lane: string | null | undefined): StatsLane | undefined {
  if (lane === "utility") return "support";
  return lane && STATS_LANES.has(lane) ? (lane as StatsLane) : undefined;
}

/** A statistics lane name (or a page lane id) to a page lane id; no value for anything else. */
export function statsLaneToPosition(name: string | null | undefined): Exclude<LaneId, "all"> | undefined {
  if (name === "support" || name === "utility") return "utility";
  return name && STATS_LANES.has(name) ? (name as Exclude<LaneId, "all" | "utility">) : undefined;
}

/** The League client's position word to a page lane id. */
export function clientPositionToLane(position: string | null | undefined): LaneId {
  const p = (position ?? "").toLowerCase();
  if (p === "support") return "utility";
  if (p === "utility" || STATS_LANES.has(p)) return p as LaneId;
  return "all";
}

/** The statistics queue of a snapshot; the ARAM test comes first. */
export function buildModeForSnapshot(s: Pick<ChampSelectSnapshot, "gameMode" | "queueId">): BuildMode {
  if (s.gameMode === "ARAM" || s.queueId === 450 || s.queueId === 720) return "aram";
  if (s.queueId === 480) return "swift";
  return "ranked";
}

const GRADE_LETTERS = ["S", "A", "B", "C", "D", "E"];
const GRADE_SUFFIXES = ["+", "", "-"];

/** A grade index, 0 ("S+") to 17 ("E-"); any other number as its own decimal text. */
export function formatTierGrade(index: number): string {
  if (!Number.isInteger(index) || index < 0 || index >= GRADE_LETTERS.length * 3) return String(index);
  return GRADE_LETTERS[Math.floor(index / 3)] + GRADE_SUFFIXES[index % 3];
}

const GRADE_COLOURS: Readonly<Record<string, string>> = {
  S: "var(--rose)",
  A: "var(--amber)",
  B: "var(--emerald)",
  C: "var(--sky)",
  D: "var(--muted-foreground)",
  E: "var(--muted-foreground)",
};

/** The colour of a grade text, by its first character; the normal text colour for anything else. */
export function tierGradeColors(grade: string | null | undefined): string {
  return own(GRADE_COLOURS, (grade ?? "").charAt(0)) ?? "var(--foreground)";
}
