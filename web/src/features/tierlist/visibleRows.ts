// Which rows the tier list shows and in which order: the search, then a
// stable sort by one column.
import type { TierListRow } from "../../bridge/types";

export type SortKey = "rank" | "name" | "tier" | "lane" | "winRate" | "winRateDelta" | "pickRate" | "banRate" | "games";
export type SortDirection = "asc" | "desc";

const TEXT_KEYS: ReadonlySet<SortKey> = new Set(["name", "lane"]);
const ASCENDING_FIRST: ReadonlySet<SortKey> = new Set(["rank", "name", "lane"]);

/** The direction a column starts in when first clicked: highest first for the figures. */
export const firstDirection = (key: SortKey): SortDirection => (ASCENDING_FIRST.has(key) ? "asc" : "desc");

/** A click on a header: the same column flips, another starts in its own direction. */
export function nextSort(current: { key: SortKey; direction: SortDirection }, clicked: SortKey) {
  if (clicked === current.key) return { key: clicked, direction: current.direction === "asc" ? "desc" : "asc" } as const;
  return { key: clicked, direction: firstDirection(clicked) } as const;
}

/** A figure the cells and the sort can use; anything else is drawn "—". */
export const figure = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);
/** A name, slug or lane; missing counts as empty text. */
export const text = (v: unknown): string => (typeof v === "string" ? v : "");

const collator = new Intl.Collator();

/**
 * The rows to draw. A search (trimmed, any letter case) keeps the rows whose
 * name or slug contains it. Rows are sorted ascending and stably, so equal
 * rows keep the reply's order; descending reverses the whole list, equal
 * rows included. A row whose figure for a numeric column is missing goes
 * after every row with one, in either direction, in reply order.
 */
export function visibleRows(
  rows: readonly TierListRow[] | null | undefined,
  search: string,
  key: SortKey,
  direction: SortDirection,
): TierListRow[] {
  let list = Array.isArray(rows) ? rows.filter((r) => r !== null && typeof r === "object") : [];
  const needle = search.trim().toLowerCase();
  if (needle !== "") {
    list = list.filter((r) => text(r.name).toLowerCase().includes(needle) || text(r.slug).toLowerCase().includes(needle));
  }
  if (TEXT_KEYS.has(key)) {
    const sorted = list
      .map((row, i) => ({ row, i, t: text(row[key]) }))
      .sort((a, b) => collator.compare(a.t, b.t) || a.i - b.i)
      .map((x) => x.row);
    return direction === "desc" ? sorted.reverse() : sorted;
  }
  const known: { row: TierListRow; v: number }[] = [];
  const unknown: TierListRow[] = [];
  for (const row of list) {
    const v = figure(row[key]);
    if (v === null) unknown.push(row);
    else known.push({ row, v });
  }
  // Array.prototype.sort is stable.
  const sorted = known.sort((a, b) => a.v - b.v).map((x) => x.row);
  if (direction === "desc") sorted.reverse();
  return sorted.concat(unknown);
}
