import { describe, expect, it } from "vitest";
import type { MatchDto } from "../../bridge/types";
import { joinMatchPages, matchPageArgs, matchPagesQuery, nextMatchPageStart } from "./matchPagesQuery";

const match = (id: string) => ({ metadata: { matchId: id, participants: [] }, info: {} }) as unknown as MatchDto;
const page = (n: number, from = 0) => Array.from({ length: n }, (_, i) => match(`M${from + i}`));

describe("the match pages", () => {
  it.each([
    ["a full first page: the next starts at 10", 10, 0, 10],
    ["a full third page: the next starts at 30", 10, 20, 30],
    ["nine matches: the end", 9, 0, undefined],
    ["an empty page: the end", 0, 10, undefined],
  ])("%s", (_name, size, start, next) => {
    expect(nextMatchPageStart(page(size), start)).toBe(next);
  });

  it("sends no queue member for all queues, and the queue id otherwise", () => {
    expect(matchPageArgs("EUW1", "p", undefined, 10)).toStrictEqual({ region: "EUW1", puuid: "p", start: 10, count: 10 });
    expect(matchPageArgs("EUW1", "p", 440, 0)).toStrictEqual({ region: "EUW1", puuid: "p", start: 0, count: 10, queue: 440 });
  });

  it("keys a caller's own entry apart and waits for a region and a player", () => {
    expect(matchPagesQuery("KR", "p", 420).queryKey).toStrictEqual(["matches", "KR", "p", 420]);
    expect(matchPagesQuery("KR", "p", undefined, "champion-pool").queryKey).toStrictEqual(["matches", "KR", "p", null, "champion-pool"]);
    expect(matchPagesQuery("", "p", 420).enabled).toBe(false);
    expect(matchPagesQuery("KR", "", 420).enabled).toBe(false);
  });

  it("joins pages in order and leaves out a match repeated by a shifted window", () => {
    const joined = joinMatchPages({ pages: [page(10), page(10, 9)], pageParams: [0, 10] });
    expect(joined.map((m) => m.metadata.matchId)).toStrictEqual(page(19).map((m) => m.metadata.matchId));
  });
});
