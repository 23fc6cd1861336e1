// "/summoner-profile/:region/:gameName/:tagLine": a player's header, ranked
// standing and an endless list of recent games, filtered by queue.
import { useInfiniteQuery, useQuery, useQueryClient } from "@tanstack/react-query";
import { Swords, TriangleAlert, UserX } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { useParams } from "react-router";
import { errorMessage, invoke } from "../../bridge";
import { EmptyState } from "../../components/EmptyState";
import { RetryButton, useRetryAction } from "../../components/retry";
import { useItems, useRunes, useSummonerSpells } from "../../gamedata";
import { MatchCard, MatchCardSkeleton, ownParticipant } from "./MatchCard";
import { joinMatchPages, matchPagesQuery } from "./matchPagesQuery";
import { FLEX_QUEUE, ProfileHeader, ProfileHeaderSkeleton, RankedFlexCard, RankedSoloCard, SOLO_QUEUE, rankedEntryOf } from "./ProfileCards";
import { useQueues } from "./useQueues";

/** The queue filter, in display order; 0 sends no queue. */
export const queueFilterOptions = [
  { label: "Ranked Solo", queue: 420 },
  { label: "Ranked Flex", queue: 440 },
  { label: "All", queue: 0 },
] as const;

const EMPTY_TEXT: Record<number, string> = {
  420: "No Ranked Solo games yet.",
  440: "No Ranked Flex games yet.",
  0: "No recent matches.",
};

export const summonerKey = (region: string, gameName: string, tagLine: string) => ["summoner", region, gameName, tagLine];

// The match list's frame for what it shows in place of matches.
const FRAME = "rounded-2xl border border-dashed border-glass-border py-12";

const smallButton = (chosen: boolean) =>
  "h-7 px-3 text-xs font-medium outline-none transition-colors focus-visible:ring-2 focus-visible:ring-ring/40 " +
  (chosen ? "bg-primary text-primary-foreground" : "glass-control rounded-none hover:bg-glass-heavy");

export function SummonerProfilePage() {
  const params = useParams();
  const region = params.region ?? "";
  const gameName = params.gameName ?? "";
  const tagLine = params.tagLine ?? "";
  // Kept while the route's player changes (a participant link); a new page
  // (the refresh button) starts again at Ranked Solo.
  const [queue, setQueue] = useState<number>(420);

  const client = useQueryClient();
  const summonerEnabled = gameName !== "" && tagLine !== "";
  const summoner = useQuery({
    queryKey: summonerKey(region, gameName, tagLine),
    queryFn: () => invoke("api_get_summoner_by_riot_id", { region, gameName, tagLine }),
    enabled: summonerEnabled,
  });
  const puuid = typeof summoner.data?.puuid === "string" ? summoner.data.puuid : "";
  const rankedEnabled = region !== "" && puuid !== "";
  const ranked = useQuery({
    queryKey: ["ranked", region, puuid],
    queryFn: () => invoke("api_get_ranked_entries_by_puuid", { region, puuid }),
    enabled: rankedEnabled,
  });
  useQueues();
  useRunes();
  useSummonerSpells();
  useItems();

  const retry = useRetryAction("summoner", () =>
    client.invalidateQueries({ queryKey: summonerKey(region, gameName, tagLine), exact: true }),
  );
  const rankedRetry = useRetryAction(`ranked:${region}:${puuid}`, () => ranked.refetch());

  if (summoner.isError) {
    return (
      <section data-screen="SummonerProfilePage" data-profile-state="error" className="pt-8">
        <EmptyState
          icon={TriangleAlert}
          tone="destructive"
          title="Couldn't load summoner"
          description={errorMessage(summoner.error)}
          action={<RetryButton pending={retry.pending} onRetry={() => retry.run()} label="Retry" />}
        />
      </section>
    );
  }
  const profileLoading = summonerEnabled && summoner.isPending;
  if (!profileLoading && !summoner.data) {
    return (
      <section data-screen="SummonerProfilePage" data-profile-state="not-found" className="pt-8">
        <EmptyState
          icon={UserX}
          title="Summoner not found"
          description={
            <>
              No account matches{" "}
              <span className="text-foreground">
                {gameName}#{tagLine}
              </span>{" "}
              on {region.toUpperCase()}.
            </>
          }
        />
      </section>
    );
  }

  const rankedLoading = profileLoading || (rankedEnabled && ranked.isPending);
  const entries = ranked.isError ? undefined : ranked.data;
  // A failed lookup is not "Unranked": the cards say so, with the lookup's own text.
  const rankedFailure = !rankedLoading && ranked.isError ? errorMessage(ranked.error) : undefined;
  return (
    <section data-screen="SummonerProfilePage" data-profile-state={profileLoading ? "loading" : "shown"} className="pt-4">
      <div className="glass-card flex gap-4 p-8">
        <aside className="flex w-72 shrink-0 flex-col gap-4">
          <div className="glass-card p-4">{summoner.data ? <ProfileHeader profile={summoner.data} /> : <ProfileHeaderSkeleton />}</div>
          <RankedSoloCard
            entry={rankedEntryOf(entries, SOLO_QUEUE)}
            loading={rankedLoading}
            failure={rankedFailure}
            retry={<RetryButton pending={rankedRetry.pending} onRetry={() => rankedRetry.run()} label="Retry ranked standing" />}
          />
          <RankedFlexCard entry={rankedEntryOf(entries, FLEX_QUEUE)} loading={rankedLoading} failed={rankedFailure !== undefined} />
        </aside>
        <div className="flex min-w-0 flex-1 flex-col gap-2">
          <div role="group" aria-label="Queue" className="inline-flex self-start overflow-hidden rounded-lg">
            {queueFilterOptions.map((o) => (
              <button
                key={o.queue}
                type="button"
                data-queue-filter={o.queue}
                aria-pressed={queue === o.queue}
                onClick={() => setQueue(o.queue)}
                className={smallButton(queue === o.queue)}
              >
                {o.label}
              </button>
            ))}
          </div>
          <MatchList
            region={region}
            puuid={puuid}
            queue={queue}
            profileLoading={profileLoading}
            onShowAll={() => setQueue(0)}
          />
        </div>
      </div>
    </section>
  );
}

function MatchList({
  region,
  puuid,
  queue,
  profileLoading,
  onShowAll,
}: {
  region: string;
  puuid: string;
  queue: number;
  profileLoading: boolean;
  onShowAll: () => void;
}) {
  const matches = useInfiniteQuery(matchPagesQuery(region, puuid, queue === 0 ? undefined : queue));
  const retry = useRetryAction(`matches:${region}:${puuid}:${queue}`, () => matches.refetch());
  const queues = useQueues();
  const { hasNextPage, isFetchingNextPage, isFetchNextPageError, fetchNextPage } = matches;

  // After a further page failed, the marker stays in view: asking again at
  // once would hammer a relay that answered "rate limited". Only "Retry" asks.
  const canAsk = hasNextPage && !isFetchingNextPage && !isFetchNextPageError;
  const more = useCallback(() => {
    void fetchNextPage();
  }, [fetchNextPage]);
  const marker = useRef<HTMLDivElement>(null);
  // A fresh watch for each page that arrives: an observer speaks only when
  // the marker crosses the edge, and a page that comes in while the marker
  // is at the end of the view (the user holding the list at its end) may
  // leave it there at every frame the observer looks, so nothing more would
  // ever be asked. A new observer says at once whether the marker is in view.
  const pagesLoaded = matches.data?.pages.length ?? 0;
  useEffect(() => {
    const el = marker.current;
    if (!el || !canAsk || typeof IntersectionObserver !== "function") return;
    const observer = new IntersectionObserver(
      (seen) => {
        if (seen.some((e) => e.isIntersecting)) more();
      },
      { threshold: 0 },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [canAsk, more, pagesLoaded]);

  if (profileLoading || (matches.isPending && puuid !== "")) {
    return (
      <div data-match-list="loading" className="flex flex-col gap-2">
        {Array.from({ length: 5 }, (_, i) => (
          <MatchCardSkeleton key={i} />
        ))}
      </div>
    );
  }
  const list = joinMatchPages(matches.data);
  // The first page failed: the relay's text, not "no games".
  if (matches.isError && !matches.data) {
    return (
      <div data-match-list="failed">
        <EmptyState
          card={false}
          className={FRAME}
          icon={TriangleAlert}
          tone="destructive"
          title="Couldn't load matches"
          description={errorMessage(matches.error)}
          action={<RetryButton pending={retry.pending} onRetry={() => retry.run()} label="Retry matches" />}
        />
      </div>
    );
  }
  if (list.length === 0) {
    return (
      <div data-match-list="empty">
        <EmptyState
          card={false}
          className={FRAME}
          icon={Swords}
          title="No matches found"
          description={EMPTY_TEXT[queue] ?? EMPTY_TEXT[0]}
          action={
            queue !== 0 ? (
              <button type="button" data-show-all onClick={onShowAll} className="glass-control mt-1 h-7 rounded-md px-3 text-xs font-medium hover:bg-glass-heavy">
                Show all queues
              </button>
            ) : undefined
          }
        />
      </div>
    );
  }
  return (
    <div data-match-list="shown" className="flex flex-col gap-2">
      {list.map((m, i) => {
        const me = ownParticipant(m, puuid);
        if (!me) return null;
        return <MatchCard key={m.metadata?.matchId ?? `at-${i}`} match={m} me={me} queue={queues?.get(m.info.queueId)} region={region} />;
      })}
      {isFetchingNextPage
        ? Array.from({ length: 3 }, (_, i) => <MatchCardSkeleton key={`more-${i}`} />)
        : null}
      {isFetchNextPageError && !isFetchingNextPage ? (
        <div data-more-failed className="flex items-center justify-center gap-3 py-2 text-sm text-muted-foreground">
          <span>Couldn't load more matches</span>
          <button type="button" onClick={more} className="glass-control h-7 rounded-md px-3 text-xs font-medium text-foreground hover:bg-glass-heavy">
            Retry
          </button>
        </div>
      ) : null}
      <div ref={marker} data-end-marker className="h-1" />
    </div>
  );
}
