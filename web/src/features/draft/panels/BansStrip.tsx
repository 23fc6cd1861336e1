// Both teams' bans above the champion preview.
import { Ban } from "lucide-react";
import { ChampionIconView } from "../../../components/icons";
import { useChampionList } from "../../../gamedata";
import { Tip } from "./pieces";

export function BansStrip({
  bannedChampionIds,
  myTeamBans,
  theirTeamBans,
}: {
  bannedChampionIds?: readonly number[] | null;
  myTeamBans?: readonly number[] | null;
  theirTeamBans?: readonly number[] | null;
}) {
  const champions = useChampionList();
  const all = bannedChampionIds ?? [];
  if (all.length === 0) return null;
  const mine = myTeamBans ?? [];
  const theirs = theirTeamBans ?? [];
  const unknown = all.filter((id) => !mine.includes(id) && !theirs.includes(id));
  const groups: [string, readonly number[]][] = [
    ["Your team", mine],
    ["Enemy team", theirs],
  ];
  if (unknown.length > 0) groups.push(["Team unknown", unknown]);
  const nameOf = (id: number) => champions?.find((c) => c.id === id)?.name ?? `Champion ${id}`;
  return (
    <section aria-label="Banned champions" className="flex flex-wrap items-center gap-x-4 gap-y-2 pb-3" data-bans-strip>
      <span className="inline-flex items-center gap-1.5 text-xs font-semibold uppercase tracking-wide text-[var(--muted-foreground)]">
        <Ban size={14} aria-hidden />
        Bans
      </span>
      {groups.map(([label, ids]) => (
        <div key={label} className="flex items-center gap-2">
          <span className="text-xs text-[var(--muted-foreground)]">{label}</span>
          <ul aria-label={`${label} bans`} className="flex items-center gap-1">
            {ids.length === 0 ? (
              <li aria-label="No bans" className="text-xs text-[var(--muted-foreground)]">
                —
              </li>
            ) : (
              ids.map((id, i) => {
                const text = `${nameOf(id)} banned · ${label}`;
                return (
                  <li key={`${id}-${i}`} aria-label={text} className="relative">
                    <Tip text={text}>
                      <span className="relative inline-flex grayscale opacity-70">
                        <ChampionIconView championId={id} name={nameOf(id)} size={24} />
                        <span aria-hidden className="absolute top-1/2 left-0 h-px w-full -rotate-45 bg-[var(--destructive)]" />
                      </span>
                    </Tip>
                  </li>
                );
              })
            )}
          </ul>
        </div>
      ))}
    </section>
  );
}
