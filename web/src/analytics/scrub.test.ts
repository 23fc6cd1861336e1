import { describe, expect, it } from "vitest";
import { scrubPii, scrubValues } from "./scrub";

// Id characters of every kind, ending in a letter so the run ends at a boundary.
const id = (n: number) => "aB3_-".repeat(20).slice(0, n - 1) + "Z";

describe("scrubPii", () => {
  it.each([
    ["plain Riot ID", "Faker#KR1", "<name>#<tag>"],
    // The match starts at the leftmost boundary within 31 characters of "#".
    ["at most 31 characters before the hash", "the lookup of the player profile failed for Faker#KR1", "the lookup of the <name>#<tag>"],
    // Shorter words joined to the name by spaces are swallowed with it.
    ["words before the name", "no data for Hide on bush#KR1 today", "<name>#<tag> today"],
    ["Hangul name", "match of 김민수#KR1 failed", "<name>#<tag> failed"],
    ["Hangul name and tag", "저는 김민수#한국1 입니다", "<name>#<tag> 입니다"],
    ["Cyrillic name", "игрок Вася Пупкин#RU1 не найден", "<name>#<tag> не найден"],
    ["accented Latin", "Élodie Müller#EUW n'existe pas", "<name>#<tag> n'existe pas"],
    ["combining accent", "Jose\u0301#LAN2 gone", "<name>#<tag> gone"],
    ["tag too short", "channel #a stays", "channel #a stays"],
    ["tag too long", "Faker#ABCDEFGHI stays", "Faker#ABCDEFGHI stays"],
    ["a hash alone", "#KR1 alone", "#KR1 alone"],
    ["60 id characters", `puuid ${id(60)} end`, "puuid <puuid> end"],
    ["78 id characters", `by-puuid/${id(78)}/ids`, "by-puuid/<puuid>/ids"],
    ["59 id characters stay", `puuid ${id(59)} end`, `puuid ${id(59)} end`],
    ["IPv4", "connect to 192.168.1.20:2999 refused", "connect to <ip>:2999 refused"],
    ["IPv4 range not checked", "999.1.1.300", "<ip>"],
    ["IPv4 glued to Cyrillic", "адрес10.0.0.1", "адрес<ip>"],
    ["three groups stay", "version 15.12.1", "version 15.12.1"],
    ["Riot ID and IPv4", "Faker#KR1 from 10.0.0.7", "<name>#<tag> from <ip>"],
    ["nothing to scrub", "LCU not connected", "LCU not connected"],
  ])("%s", (_, text, scrubbed) => {
    expect(scrubPii(text)).toBe(scrubbed);
  });
});

describe("scrubValues", () => {
  it("scrubs every text inside, leaves other values and keys alone", () => {
    expect(
      scrubValues({ error: "Faker#KR1", n: 3, nested: { list: ["10.0.0.1", true] }, "Faker#KR1": null }),
    ).toEqual({ error: "<name>#<tag>", n: 3, nested: { list: ["<ip>", true] }, "Faker#KR1": null });
  });
});
