import { QueryClientProvider } from "@tanstack/react-query";
import { act, render, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { createQueryClient } from "../../app/queryClient";
import { fullDraftAnswers, fullDraftSteps } from "../../../test/double/draftWorld";
import type { ChampSelectSnapshot } from "../../bridge/types";
import { lcuConnection } from "../../state/lcuConnection";
import { LCU_CURRENT_SUMMONER_KEY } from "../../stores/accountSync";
import { freshPage, settle } from "../../../test/harness";
import { useDraftAnalysis, type DraftAnalysis } from "./useDraftAnalysis";

const stepOf = (name: string) => fullDraftSteps.find((s) => s.name === name)!.snapshot;
const STATS = ["lolalytics_get_tierlist", "lolalytics_get_champion", "lolalytics_get_champion_synergy", "lolalytics_get_opponent_build", "lolalytics_list_champions"];

function mount(first: ChampSelectSnapshot, opts: Parameters<typeof freshPage>[0] = {}, shown = true) {
  const { double } = freshPage({ world: "full-draft", connected: true, ...opts });
  lcuConnection().apply(opts.connected ?? true);
  const client = createQueryClient();
  const seen: { analysis?: DraftAnalysis; renders: number; set?: (s: ChampSelectSnapshot) => void; show?: (shown: boolean) => void } = { renders: 0 };
  function Probe() {
    const [snapshot, setSnapshot] = useState(first);
    const [suggestionsShown, show] = useState(shown);
    seen.set = setSnapshot;
    seen.show = show;
    seen.analysis = useDraftAnalysis(snapshot, "middle", "emerald_plus", "global", suggestionsShown);
    seen.renders += 1;
    return null;
  }
  const view = render(
    <QueryClientProvider client={client}>
      <Probe />
    </QueryClientProvider>,
  );
  const statCalls = () => double.calls.filter((c) => STATS.includes(c.cmd));
  return { double, client, seen, view, statCalls, a: () => seen.analysis! };
}

afterEach(() => lcuConnection().apply(false));

describe("useDraftAnalysis on the full draft", () => {
  it("asks for the five tier lists, each pick's statistics and each teammate's synergy, and scores Orianna 64", async () => {
    const m = mount(stepOf("pick 4"));
    await waitFor(() => expect(m.a().suggestions.find((s) => s.champion.id === 61)?.played?.games).toBe(5));
    await waitFor(() => expect(m.a().fetching).toBe(false));
    const ori = m.a().suggestions.find((s) => s.champion.id === 61)!;
    expect(ori.score).toBeCloseTo(64, 9);
    expect([ori.matchupDelta, ori.synergyDelta]).toEqual([1.5, 1.5]);
    expect(m.a().enemies.map((e) => e.lane)).toEqual(["middle", "jungle"]);
    expect(m.a().teammates.map((e) => [e.lane, e.synergy !== undefined])).toEqual([
      ["top", true],
      ["jungle", true],
    ]);
    const args = (cmd: string) => m.double.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
    expect(args("lolalytics_get_tierlist")).toEqual(["top", "jungle", "middle", "bottom", "support"].map((lane) => ({ tier: "emerald_plus", region: "global", lane })));
    expect(args("lolalytics_get_champion")).toEqual(
      [["syndra", "middle"], ["viego", "jungle"], ["aatrox", "top"], ["leesin", "jungle"]].map(([slug, lane]) => ({ slug, queue: "ranked", tier: "emerald_plus", region: "global", lane })),
    );
    expect(args("lolalytics_get_champion_synergy")).toEqual(
      [["aatrox", "top"], ["leesin", "jungle"]].map(([slug, lane]) => ({ request: { slug, lane, tier: "emerald_plus", region: "global", patch: "15.12" } })),
    );
    // The pool: five pages of ten, then no more.
    expect(args("api_get_matches_by_puuid").map((a) => [a.start, a.count, "queue" in a])).toEqual([0, 10, 20, 30, 40].map((s) => [s, 10, false]));
  });

  it("asks for the pool's five pages at once", async () => {
    const held: (() => void)[] = [];
    const m = mount(stepOf("pick 4"));
    m.double.setHandler("api_get_matches_by_puuid", (args) => new Promise((ok) => held.push(() => ok(fullDraftAnswers.api_get_matches_by_puuid(args)))));
    await waitFor(() => expect(held).toHaveLength(5));
    act(() => held.forEach((answer) => answer()));
    await waitFor(() => expect(m.a().suggestions.find((s) => s.champion.id === 61)?.played?.games).toBe(5));
  });

  it("with the suggestions folded away the pool is not asked; unfolding them asks for it", async () => {
    const pages = (m: ReturnType<typeof mount>) => m.double.calls.filter((c) => c.cmd === "api_get_matches_by_puuid").length;
    const m = mount(stepOf("lock-in"), {}, false);
    await waitFor(() => expect(m.a().suggestions.length).toBeGreaterThan(0));
    await waitFor(() => expect(m.a().fetching).toBe(false));
    await act(() => settle());
    expect(pages(m)).toBe(0);
    expect(m.a().suggestions.some((s) => s.played)).toBe(false);
    act(() => m.seen.show!(true));
    await waitFor(() => expect(m.a().suggestions.some((s) => s.played)).toBe(true));
    expect(pages(m)).toBe(5);
    // Folded again: what came stays, and nothing more is asked.
    act(() => m.seen.show!(false));
    await act(() => settle());
    expect(m.a().suggestions.some((s) => s.played)).toBe(true);
    expect(pages(m)).toBe(5);
  });

  it("a snapshot change that leaves picks and filters alone asks for nothing and keeps the derived values", async () => {
    const m = mount(stepOf("pick 4"));
    await waitFor(() => expect(m.a().suggestions.length).toBeGreaterThan(0));
    await waitFor(() => expect(m.a().fetching).toBe(false));
    const before = m.statCalls().length;
    const { suggestions, comparison, enemies } = m.a();
    act(() => m.seen.set!({ ...stepOf("pick 4"), spell1Id: 12, bannedChampionIds: [...stepOf("pick 4").bannedChampionIds] }));
    expect(m.statCalls().length).toBe(before);
    expect(m.a().suggestions).toBe(suggestions);
    expect(m.a().comparison).toBe(comparison);
    expect(m.a().enemies).toBe(enemies);
  });

  it("the complete draft gives an estimate; the own pick's reply is asked with the player's role", async () => {
    const m = mount(stepOf("pick 10"));
    await waitFor(() => expect(m.a().comparison.estimate).not.toBeNull());
    expect(m.a().allies.map((p) => p.championId)).toEqual([266, 64, 222, 412, 103]);
    expect(m.a().enemies.map((p) => p.lane)).toEqual(["middle", "jungle", "top", "bottom", "support"]);
    expect(m.a().comparison.complete).toBe(true);
    // Thresh has no tier-list row: his meta comes from his own reply.
    expect(m.a().comparison.ours.metaCovered).toBe(5);
  });

  it("without tier lists: no lanes inferred, no synergy asked, pool champions only with matchup values", async () => {
    // Syndra's position given by the client; Viego's not.
    const s = stepOf("pick 4");
    const snapshot = { ...s, enemyPicks: [{ ...s.enemyPicks[0], assignedPosition: "middle" }, s.enemyPicks[1]] };
    const m = mount(snapshot, { failures: { lolalytics_get_tierlist: "Quillmere API /tierlist → 500: down" } });
    // The page default retries a tier list once, two seconds later.
    await waitFor(() => expect(m.a().loading).toBe(false), { timeout: 10_000 });
    await waitFor(() => expect(m.a().suggestions.length).toBeGreaterThan(0));
    expect(m.a().patch).toBeUndefined();
    expect(m.a().enemies.map((e) => e.lane)).toEqual(["middle", undefined]);
    expect(m.double.commands()).not.toContain("lolalytics_get_champion_synergy");
    for (const s of m.a().suggestions) {
      expect([s.metaWinRate, s.synergyDelta, s.matchups]).toEqual([null, null, 1]);
      expect(s.played).toBeDefined();
    }
  });

  it("a reconnect with another account never shows or asks for the last player's pool", async () => {
    const m = mount(stepOf("pick 4"));
    await waitFor(() => expect(m.a().suggestions.some((s) => s.played)).toBe(true));
    const pagesBefore = m.double.calls.filter((c) => c.cmd === "api_get_matches_by_puuid").length;
    m.double.setHandler("lcu_get_current_summoner", () => new Promise(() => {}));
    act(() => lcuConnection().apply(false));
    await waitFor(() => expect(m.a().suggestions.some((s) => s.played)).toBe(false));
    // The old summoner's answer is judged by its time against the new
    // connection's start, both in whole milliseconds: reconnect in a later one.
    const answered = m.client.getQueryState(LCU_CURRENT_SUMMONER_KEY)!.dataUpdatedAt;
    await waitFor(() => expect(Date.now()).toBeGreaterThan(answered));
    const drawn = m.seen.renders;
    act(() => lcuConnection().apply(true));
    // Drawn under the new connection, whose summoner has not answered; what
    // that drawing asked for has answered too: still no pool, no page asked.
    expect(m.seen.renders).toBeGreaterThan(drawn);
    await act(() => settle());
    expect(m.a().suggestions.some((s) => s.played)).toBe(false);
    expect(m.double.calls.filter((c) => c.cmd === "api_get_matches_by_puuid").length).toBe(pagesBefore);
  });
});
