import { describe, expect, it } from "vitest";
import {
  csPerMinuteText,
  formatDuration,
  formatTierRank,
  formatTimeAgo,
  kdaText,
  matchSeconds,
  participantName,
  participantPath,
  shortenQueueDescription,
  tierColors,
  winRatePercent,
} from "./format";
import { queueMap } from "./useQueues";

const NOW = 1_750_000_000_000;
const S = 1000;
const MIN = 60 * S;
const H = 60 * MIN;
const D = 24 * H;

describe("formatTimeAgo", () => {
  it.each([
    [0, "0s ago"],
    [59 * S, "59s ago"],
    [59 * S + 999, "59s ago"],
    [60 * S, "1m ago"],
    [3599 * S, "59m ago"],
    [H, "1h ago"],
    [23 * H + 59 * MIN, "23h ago"],
    [29 * D, "29d ago"],
    [30 * D, "1mo ago"],
    [59 * D, "1mo ago"],
    [60 * D, "2mo ago"],
    [400 * D, "13mo ago"],
    // A stamp after now: the clock behind the relay's reads no negative time.
    [-5 * MIN, "0s ago"],
  ])("%d ms before now reads %s", (ago, text) => {
    expect(formatTimeAgo(NOW - ago, NOW)).toBe(text);
  });

  it("gives no text for a stamp that is not a number", () => {
    expect(formatTimeAgo(Number.NaN, NOW)).toBe("");
  });
});

describe("formatDuration and the length of a game", () => {
  it.each([
    [59, "0m 59s"],
    [60, "1m"],
    [0, "0m"],
    [1800, "30m"],
    [1805, "30m 5s"],
  ])("%d s is %s", (s, text) => {
    expect(formatDuration(s)).toBe(text);
  });

  it.each([
    // Before patch 11.20 the length is in milliseconds and there is no end time (the real 11.9 game).
    [{ gameDuration: 1_484_224, gameEndTimestamp: null }, 1484, "24m 44s"],
    [{ gameDuration: 1111, gameEndTimestamp: 1_750_789_628_695 }, 1111, "18m 31s"],
    [{ gameDuration: -4, gameEndTimestamp: 1 }, 0, "0m"],
  ])("%o lasts %d s", (info, seconds, text) => {
    expect(matchSeconds(info)).toBe(seconds);
    expect(formatDuration(matchSeconds(info))).toBe(text);
  });
});

describe("ranked texts", () => {
  it.each([
    ["MASTER", "I", "MASTER"],
    ["Grandmaster", "I", "Grandmaster"],
    ["challenger", "I", "challenger"],
    ["GOLD", "IV", "GOLD IV"],
    ["EMERALD", "II", "EMERALD II"],
  ])("%s %s reads %s", (tier, rank, text) => {
    expect(formatTierRank(tier, rank)).toBe(text);
  });

  it.each([
    [0, 0, 0],
    [1, 2, 33],
    [1, 1, 50],
    [2, 1, 67],
    [1, 7, 13], // 12.5 rounds up
    [61, 57, 52],
  ])("%d wins and %d losses are %d%%", (w, l, pct) => {
    expect(winRatePercent(w, l)).toBe(pct);
  });

  it("colours a tier as sent and mutes everything else", () => {
    expect(tierColors("GOLD")).toBe("oklch(79.5% 0.184 86.047)");
    expect(tierColors("CHALLENGER")).toBe("oklch(86.5% 0.127 207.078)");
    for (const other of ["gold", "UNRANKED", "", null, undefined, "constructor"]) {
      expect(tierColors(other)).toBe("var(--muted-foreground)");
    }
  });
});

describe("a player's figures in one game", () => {
  it.each([
    [3, 0, 4, "Perfect"],
    [5, 2, 0, "2.5 KDA"],
    [7, 3, 9, "5.3 KDA"],
  ])("%d/%d/%d gives %s", (k, d, a, text) => {
    expect(kdaText(k, d, a)).toBe(text);
  });

  it.each([
    [150, 1200, "7.5 CS/min"],
    [201, 1834, "6.6 CS/min"],
    [12, 0, "0.0 CS/min"],
    [0, 600, "0.0 CS/min"],
  ])("%d CS in %d s gives %s", (cs, seconds, text) => {
    expect(csPerMinuteText(cs, seconds)).toBe(text);
  });
});

describe("queue descriptions", () => {
  it.each([
    ["5v5 Ranked Solo games", "Ranked Solo"],
    ["5V5 ARAM GAMES", "ARAM"],
    ["Arena", "Arena"],
    ["2v2v2v2 Arena games", "2v2v2v2 Arena"],
    // Only a trailing " games" and a leading "5v5 " go.
    ["5v5 Games of 5v5", "Games of 5v5"],
  ])("%s becomes %s", (from, to) => {
    expect(shortenQueueDescription(from)).toBe(to);
  });

  it("keeps a missing description missing and skips entries without an id", () => {
    const map = queueMap([{ queueId: 0, map: "Custom games", description: null }, { map: "x" }, { queueId: 420, description: "5v5 Ranked Solo games" }]);
    expect([...map.keys()]).toEqual([0, 420]);
    expect(map.get(0)!.description).toBeUndefined();
    expect(map.get(420)!.description).toBe("Ranked Solo");
    expect(queueMap("not a list").size).toBe(0);
  });
});

describe("participant links", () => {
  it.each([
    [{ riotIdGameName: "Hide on bush", riotIdTagline: "KR1" }, "/summoner-profile/kr/Hide%20on%20bush/KR1"],
    [{ riotIdGameName: "a/b%c", riotIdTagline: "x#y?" }, "/summoner-profile/kr/a%2Fb%25c/x%23y%3F"],
    [{ riotIdGameName: "플레이어일", riotIdTagline: "X17" }, "/summoner-profile/kr/%ED%94%8C%EB%A0%88%EC%9D%B4%EC%96%B4%EC%9D%BC/X17"],
    // Older matches have no Riot ID: a path with an empty segment matches no route.
    [{ riotIdGameName: "", riotIdTagline: "" }, null],
    [{ riotIdGameName: "Player7", riotIdTagline: "" }, null],
    [{ riotIdGameName: undefined as unknown as string, riotIdTagline: "NA1" }, null],
  ])("%o leads to %s", (p, path) => {
    expect(participantPath("kr", p)).toBe(path);
  });

  it("names a participant by the Riot ID, else the summoner name", () => {
    expect(participantName({ riotIdGameName: "Player16", summonerName: "" })).toBe("Player16");
    expect(participantName({ riotIdGameName: "", summonerName: "Player7" })).toBe("Player7");
    expect(participantName({ riotIdGameName: undefined as unknown as string, summonerName: "Player8" })).toBe("Player8");
  });
});
