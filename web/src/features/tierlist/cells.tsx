// The tier list's headers and figure cells.
import type { SortDirection, SortKey } from "./visibleRows";
import { figure } from "./visibleRows";

export const MISSING = "—";

export function SortableHeader({
  label,
  sortKey,
  active,
  direction,
  onSort,
  align = "center",
}: {
  label: string;
  sortKey: SortKey;
  active: boolean;
  direction: SortDirection;
  onSort: (key: SortKey) => void;
  align?: "left" | "center";
}) {
  return (
    <th
      scope="col"
      aria-sort={active ? (direction === "asc" ? "ascending" : "descending") : undefined}
      className={`px-2 py-2 font-medium ${align === "left" ? "text-left" : "text-center"}`}
    >
      <button
        type="button"
        data-sort={sortKey}
        onClick={() => onSort(sortKey)}
        className="inline-flex items-center gap-1 rounded text-xs text-muted-foreground outline-none hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring/40"
      >
        <span>{label}</span>
        {/* A slot of fixed width on every column, so labels do not shift. */}
        <span data-sort-arrow className="inline-block w-3 text-center text-[10px]">
          {active ? (direction === "asc" ? "▲" : "▼") : ""}
        </span>
      </button>
    </th>
  );
}

/** A difference in percentage points: "+1.20" in emerald, "-0.40" in rose, "0.00" muted. */
export function SignedDelta({ value }: { value: unknown }) {
  const v = figure(value);
  if (v === null) return <span className="text-muted-foreground">{MISSING}</span>;
  // The sign follows what is shown: 0.004 reads "0.00", not "+0.00".
  const shown = Number(v.toFixed(2));
  if (shown === 0) return <span className="text-muted-foreground">0.00</span>;
  return shown > 0 ? <span className="text-emerald">+{shown.toFixed(2)}</span> : <span className="text-rose">{shown.toFixed(2)}</span>;
}

export const percent = (v: unknown) => {
  const n = figure(v);
  return n === null ? MISSING : `${n.toFixed(2)}%`;
};

export const grouped = (v: unknown) => {
  const n = figure(v);
  return n === null ? MISSING : n.toLocaleString();
};
