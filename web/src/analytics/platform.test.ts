import { describe, expect, it } from "vitest";
import { detectPlatform } from "./platform";
import { pageName } from "../lib/pageNames";
import { buildModeForSnapshot, clientPositionToLane } from "../gamedata/vocabulary";

describe("detectPlatform", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/125", "windows", "x86_64"],
    ["Mozilla/5.0 (Windows NT 10.0; WOW64)", "windows", "x86_64"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15", "macos", "x86_64"],
    ["Mozilla/5.0 (Macintosh; arm64 Mac OS X)", "macos", "arm64"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux", "x86_64"],
    ["Mozilla/5.0 (X11; Linux aarch64)", "linux", "arm64"],
    // The first match wins: "Mac OS X" before "Linux".
    ["mozilla (mac os x; linux)", "macos", "unknown"],
    ["", "unknown", "unknown"],
    [undefined, "unknown", "unknown"],
  ])("%s", (ua, os, arch) => {
    expect(detectPlatform(ua)).toEqual({ os, os_arch: arch });
  });
});

describe("pageName", () => {
  it.each([
    ["/", "home"],
    ["/summoner-profile/euw1/Faker/KR1", "summoner-profile"],
    ["/summoner-profile/", "summoner-profile"],
    ["/summoner-profile", "unknown"],
    ["/champion/ahri", "champion-detail"],
    ["/champion/ahri/gold/middle/euw", "champion-detail"],
    ["/tierlist", "tierlist"],
    ["/tierlist/", "unknown"],
    ["/champ-select", "champ-select"],
    ["/settings", "settings"],
    ["/elsewhere", "unknown"],
    ["", "unknown"],
  ])("%s is %s", (path, name) => {
    expect(pageName(path)).toBe(name);
  });
});

describe("snapshot conversions", () => {
  it.each([
    ["top", "top"],
    ["UTILITY", "utility"],
    ["support", "utility"],
    ["Middle", "middle"],
    ["", "all"],
    ["fill", "all"],
  ])("position %s is lane %s", (position, lane) => {
    expect(clientPositionToLane(position)).toBe(lane);
  });

  it.each([
    ["ARAM", 480, "aram"],
    ["CLASSIC", 450, "aram"],
    ["CLASSIC", 720, "aram"],
    ["CLASSIC", 480, "swift"],
    ["CLASSIC", 420, "ranked"],
    ["", -1, "ranked"],
  ])("game mode %s, queue %i is %s", (gameMode, queueId, mode) => {
    expect(buildModeForSnapshot({ gameMode, queueId })).toBe(mode);
  });
});
