// One game of the profile's list, seen from the profile's own player, and
// its placeholder.
import { Link } from "react-router";
import type { MatchDto, MatchParticipant } from "../../bridge/types";
import { ChampionIconView, ItemIconView, RuneIconView, SummonerSpellIconView } from "../../components/icons";
import { csPerMinuteText, formatDuration, formatTimeAgo, kdaText, matchSeconds, participantName, participantPath } from "./format";
import type { QueueEntry } from "./useQueues";

const tint = (hue: number) => ({
  background: `linear-gradient(to right, oklch(0.2 0.06 ${hue} / 55%), oklch(0.14 0.02 ${hue} / 30%))`,
  borderColor: `oklch(0.45 0.1 ${hue} / 25%)`,
});
const WIN = tint(155);
const LOSS = tint(25);

const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export function ParticipantLink({ participant, region, own }: { participant: MatchParticipant; region: string; own: boolean }) {
  const name = participantName(participant);
  const path = participantPath(region, participant);
  const body = (
    <>
      <ChampionIconView championId={participant.championId} name={name} size={16} className="rounded-sm" />
      <span className="min-w-0 truncate text-[10px]">{name}</span>
    </>
  );
  const cls = `flex min-w-0 items-center gap-1 ${own ? "font-medium text-foreground" : "text-muted-foreground"}`;
  if (path === null) {
    return (
      <span data-participant="plain" className={cls}>
        {body}
      </span>
    );
  }
  return (
    <Link to={path} data-participant="link" className={`${cls} rounded outline-none hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring/40`}>
      {body}
    </Link>
  );
}

/** The profile's own participant of a match, or none (then the card is not drawn). */
export function ownParticipant(match: MatchDto, puuid: string): MatchParticipant | undefined {
  const list = match?.info?.participants;
  return Array.isArray(list) ? list.find((p) => p?.puuid === puuid) : undefined;
}

function secondaryTree(p: MatchParticipant): number | undefined {
  return p.perks?.styles?.[1]?.style;
}
function keystone(p: MatchParticipant): number | undefined {
  return p.perks?.styles?.[0]?.selections?.[0]?.perk;
}

export function MatchCard({
  match,
  me,
  queue,
  region,
}: {
  match: MatchDto;
  me: MatchParticipant;
  queue: QueueEntry | undefined;
  region: string;
}) {
  const info = match.info;
  const seconds = matchSeconds(info);
  const ended = info.gameEndTimestamp;
  const participants = Array.isArray(info.participants) ? info.participants : [];
  const teams = [100, 200].map((t) => participants.filter((p) => p?.teamId === t));
  const items = [me.item0, me.item1, me.item2, me.roleBoundItem, me.item3, me.item4, me.item5, me.item6];
  return (
    <article
      data-match-id={match.metadata?.matchId}
      data-result={me.win === true ? "win" : "loss"}
      className="flex items-stretch gap-3 rounded-2xl border p-3"
      style={me.win === true ? WIN : LOSS}
    >
      <div className="flex min-w-72 flex-1 flex-col gap-2">
        <div className="flex items-center gap-2 text-xs text-muted-foreground">
          <span data-queue className="font-semibold text-foreground">
            {queue?.description ?? info.gameMode}
          </span>
          <span data-time-ago>{typeof ended === "number" ? formatTimeAgo(ended) : ""}</span>
          <span data-duration>{formatDuration(seconds)}</span>
        </div>
        <div className="flex items-center gap-3">
          <ChampionIconView championId={me.championId} name={me.championName} tooltip size={48} className="rounded-lg" />
          <div data-stats className="grid w-36 shrink-0 grid-cols-2 gap-x-2 text-xs text-muted-foreground tabular-nums">
            <span data-kills-deaths-assists className="text-foreground">
              {num(me.kills)} / {num(me.deaths)} / {num(me.assists)}
            </span>
            <span data-cs>{num(me.totalMinionsKilled)} CS</span>
            <span data-kda>{kdaText(num(me.kills), num(me.deaths), num(me.assists))}</span>
            <span data-cs-per-minute>{csPerMinuteText(num(me.totalMinionsKilled), seconds)}</span>
          </div>
          <div className="flex flex-col gap-1">
            <SummonerSpellIconView spellId={me.summoner1Id} tooltip size={20} />
            <SummonerSpellIconView spellId={me.summoner2Id} tooltip size={20} />
          </div>
          <div className="flex flex-col gap-1">
            <RuneIconView runeId={keystone(me)} tooltip size={20} />
            <RuneIconView runeId={secondaryTree(me)} tooltip size={20} />
          </div>
          <div data-items className="grid grid-cols-4 gap-1">
            {items.map((id, i) => (
              <ItemIconView key={i} itemId={num(id)} tooltip size={20} className="rounded-[4px]" />
            ))}
          </div>
        </div>
      </div>
      <div data-teams className="grid w-44 shrink-0 grid-cols-2 gap-x-2 gap-y-0.5 self-center">
        {teams.map((team, t) => (
          <div key={t} data-team={t === 0 ? 100 : 200} className="flex min-w-0 flex-col gap-0.5">
            {team.map((p, i) => (
              <ParticipantLink key={`${p.puuid}-${i}`} participant={p} region={region} own={p === me} />
            ))}
          </div>
        ))}
      </div>
    </article>
  );
}

const grey = "animate-pulse rounded bg-[var(--muted)]";

export function MatchCardSkeleton() {
  return (
    <div data-match-skeleton className="glass-card flex items-stretch gap-3 p-3">
      <div className="flex min-w-72 flex-1 flex-col gap-2">
        <div className="flex gap-2">
          <span className={`h-3 w-20 ${grey}`} />
          <span className={`h-3 w-12 ${grey}`} />
          <span className={`h-3 w-12 ${grey}`} />
        </div>
        <div className="flex items-center gap-3">
          <span className={`size-12 rounded-full ${grey}`} />
          <div className="flex w-36 flex-col gap-2">
            <span className={`h-3 w-24 ${grey}`} />
            <span className={`h-3 w-16 ${grey}`} />
          </div>
          <div className="flex flex-col gap-1">
            <span className={`size-5 ${grey}`} />
            <span className={`size-5 ${grey}`} />
          </div>
          <div className="grid grid-cols-4 gap-1">
            {Array.from({ length: 8 }, (_, i) => (
              <span key={i} className={`size-5 ${grey}`} />
            ))}
          </div>
        </div>
      </div>
      <div className="grid w-44 shrink-0 grid-cols-2 gap-x-2 gap-y-1 self-center">
        {[0, 1].map((c) => (
          <div key={c} className="flex flex-col gap-1">
            {Array.from({ length: 5 }, (_, i) => (
              <span key={i} className={`h-3 w-full ${grey}`} />
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}
