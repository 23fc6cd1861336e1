// The left column of a profile: who the player is and where they stand in
// the two ranked queues.
import { TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import type { RankedEntry, SummonerProfile } from "../../bridge/types";
import { AssetPicture } from "../../components/icons";
import { useFitText } from "../../components/useFitText";
import { useAssetImage } from "../../gamedata/assets";
import { formatTierRank, tierColors, winRatePercent } from "./format";

const DEFAULT_PROFILE_ICON = 29;
const bar = "animate-pulse rounded bg-[var(--muted)]";

export function ProfileHeaderSkeleton() {
  return (
    <div data-profile-header="placeholder" className="flex items-center gap-3">
      <span className={`size-14 shrink-0 rounded-full ${bar}`} />
      <div className="flex flex-1 flex-col gap-2">
        <span className={`h-4 w-3/4 ${bar}`} />
        <span className={`h-3 w-1/3 ${bar}`} />
      </div>
    </div>
  );
}

export function ProfileHeader({ profile }: { profile: SummonerProfile }) {
  const iconId = Number.isInteger(profile.profileIconId) && profile.profileIconId >= 0 ? profile.profileIconId : DEFAULT_PROFILE_ICON;
  const { url, onError, onLoad } = useAssetImage({ type: "ProfileIcon", icon_id: iconId });
  const name = useFitText<HTMLParagraphElement>([profile.gameName, profile.tagLine, url !== undefined]);
  // The placeholder stands until the icon's address is known, and again
  // after its image failed to load.
  return (
    <div data-profile-header={url !== undefined ? "shown" : "placeholder"} className="relative">
      {url === undefined ? <ProfileHeaderSkeleton /> : null}
      <div className={`flex items-center gap-3 ${url === undefined ? "hidden" : ""}`}>
        {url !== undefined ? (
          <img
            src={url}
            alt=""
            draggable={false}
            onError={onError}
            onLoad={onLoad}
            className="size-14 shrink-0 rounded-full border border-glass-border object-cover"
          />
        ) : null}
        <div className="flex min-w-0 flex-1 flex-col items-start gap-1">
          <div className="w-full min-w-0">
            <p ref={name} className="leading-tight whitespace-nowrap" data-riot-id>
              <span className="font-semibold">{profile.gameName}</span>{" "}
              <span className="font-normal text-muted-foreground">#{profile.tagLine}</span>
            </p>
          </div>
          <span data-level className="glass-control rounded-md px-1.5 py-0.5 text-[11px] text-muted-foreground tabular-nums">
            {profile.summonerLevel}
          </span>
        </div>
      </div>
    </div>
  );
}

export const SOLO_QUEUE = "RANKED_SOLO_5x5";
export const FLEX_QUEUE = "RANKED_FLEX_SR";

/** The first entry of a queue type; the relay may send more than one. */
export function rankedEntryOf(entries: readonly RankedEntry[] | undefined, queueType: string): RankedEntry | null {
  return (Array.isArray(entries) ? entries : []).find((e) => e?.queueType === queueType) ?? null;
}

function TierText({ entry }: { entry: RankedEntry | null }) {
  if (!entry) return <span className="font-bold text-muted-foreground">Unranked</span>;
  return (
    <span className="font-bold" style={{ color: tierColors(entry.tier) }}>
      {formatTierRank(entry.tier, entry.rank)}
    </span>
  );
}

const cardClass = "glass-card p-4";

export function RankedSoloCard({
  entry,
  loading,
  failure,
  retry,
}: {
  entry: RankedEntry | null;
  loading: boolean;
  /** The failed lookup's text: shown, with `retry`, in place of the standing. */
  failure?: string;
  retry?: ReactNode;
}) {
  if (loading) {
    return (
      <div data-ranked="solo" data-state="placeholder" className={cardClass}>
        <p className="mb-3 text-xs font-medium tracking-wide text-muted-foreground uppercase">Ranked Solo</p>
        <div className="flex items-center gap-3">
          <span className={`size-20 shrink-0 rounded-full ${bar}`} />
          <div className="flex flex-1 flex-col gap-2">
            <span className={`h-4 w-2/3 ${bar}`} />
            <span className={`h-2 w-full ${bar}`} />
            <span className={`h-3 w-1/2 ${bar}`} />
          </div>
        </div>
      </div>
    );
  }
  if (failure !== undefined) {
    return (
      <div data-ranked="solo" data-state="failed" className={cardClass}>
        <p className="mb-3 text-xs font-medium tracking-wide text-muted-foreground uppercase">Ranked Solo</p>
        <div className="flex items-start gap-3">
          <TriangleAlert size={20} aria-hidden className="mt-0.5 shrink-0 text-[var(--destructive)]" />
          <div className="flex min-w-0 flex-1 flex-col items-start gap-1.5">
            <span className="text-sm font-medium">Couldn't load ranked standing</span>
            <span className="text-xs break-words text-muted-foreground [overflow-wrap:anywhere]">{failure}</span>
            {retry}
          </div>
        </div>
      </div>
    );
  }
  const lp = entry ? Number(entry.leaguePoints) || 0 : 0;
  const fill = Math.max(0, Math.min(100, lp));
  return (
    <div data-ranked="solo" data-state={entry ? "ranked" : "unranked"} className={cardClass}>
      <p className="mb-3 text-xs font-medium tracking-wide text-muted-foreground uppercase">Ranked Solo</p>
      <div className="flex items-center gap-3">
        <AssetPicture
          request={{ type: "CdRankedEmblem", tier: entry ? entry.tier : "unranked" }}
          fit="contain"
          size={80}
          className="rounded-full"
        />
        <div className="flex min-w-0 flex-1 flex-col gap-1.5">
          <div className="flex items-baseline justify-between gap-2">
            <TierText entry={entry} />
            <span data-lp className="text-sm tabular-nums text-muted-foreground">
              {entry ? `${entry.leaguePoints}LP` : ""}
            </span>
          </div>
          {entry ? (
            <>
              <div data-lp-bar className="h-1.5 w-full overflow-hidden rounded-full bg-[var(--muted)]">
                <div data-lp-fill={fill} className="h-full rounded-full" style={{ width: `${fill}%`, backgroundColor: tierColors(entry.tier) }} />
              </div>
              <div className="flex justify-between text-xs text-muted-foreground tabular-nums">
                <span>{winRatePercent(entry.wins, entry.losses)}% WR</span>
                <span>
                  {entry.wins}W - {entry.losses}L
                </span>
              </div>
            </>
          ) : null}
        </div>
      </div>
    </div>
  );
}

export function RankedFlexCard({ entry, loading, failed = false }: { entry: RankedEntry | null; loading: boolean; failed?: boolean }) {
  const state = loading ? "placeholder" : failed ? "failed" : entry ? "ranked" : "unranked";
  return (
    <div data-ranked="flex" data-state={state} className={`${cardClass} flex items-center justify-between gap-2 py-3`}>
      <div className="flex items-center gap-2">
        {loading ? (
          <span className={`size-6 rounded-full ${bar}`} />
        ) : (
          <AssetPicture request={{ type: "CdRankedMiniCrest", tier: entry ? entry.tier : "unranked" }} fit="contain" size={24} />
        )}
        <span className="text-sm">Ranked Flex</span>
      </div>
      {/* The solo card above tells the failure and holds its retry. */}
      {loading ? (
        <span className={`h-4 w-20 ${bar}`} />
      ) : failed ? (
        <span className="text-sm text-muted-foreground">Couldn't load</span>
      ) : (
        <TierText entry={entry} />
      )}
    </div>
  );
}
