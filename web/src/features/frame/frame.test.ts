import { describe, expect, it } from "vitest";
import { championListFrom } from "../../gamedata/championList";
import { platformLabel } from "./platformLabels";
import type { SavedAccount } from "../../stores/savedAccounts";
import { accountPath, switcherOrder } from "./AccountSwitcher";
import { gameStatus } from "./GameStatusBadge";
import { canGoBack, canGoForward, trackNavigation, type NavigationKind, type TrackedHistory } from "./history";
import { centreShift } from "./TitleBar";

describe("the tracked history", () => {
  const run = (steps: [NavigationKind, string][]) =>
    steps.reduce<TrackedHistory>((h, [kind, key]) => trackNavigation(h, kind, key), { keys: ["k0"], index: 0 });
  const flags = (h: TrackedHistory) => [canGoBack(h), canGoForward(h)];

  it.each<[string, [NavigationKind, string][], TrackedHistory, boolean[]]>([
    ["the first page: nowhere to go", [["POP", "k0"]], { keys: ["k0"], index: 0 }, [false, false]],
    [
      "two forward navigations and one back: both ways open",
      [["PUSH", "k1"], ["PUSH", "k2"], ["POP", "k1"]],
      { keys: ["k0", "k1", "k2"], index: 1 },
      [true, true],
    ],
    [
      "a new navigation after going back drops the forward entries",
      [["PUSH", "k1"], ["PUSH", "k2"], ["POP", "k1"], ["PUSH", "k3"]],
      { keys: ["k0", "k1", "k3"], index: 2 },
      [true, false],
    ],
    [
      "a replacement takes the entry's place: a redirect never enables back",
      [["REPLACE", "k1"]],
      { keys: ["k1"], index: 0 },
      [false, false],
    ],
    [
      "back to the very first entry",
      [["PUSH", "k1"], ["PUSH", "k2"], ["POP", "k0"]],
      { keys: ["k0", "k1", "k2"], index: 0 },
      [false, true],
    ],
    ["a pop to a key it never saw changes nothing", [["PUSH", "k1"], ["POP", "elsewhere"]], { keys: ["k0", "k1"], index: 1 }, [true, false]],
    ["a kind it does not know changes nothing", [["PUSH", "k1"], ["JUMP" as NavigationKind, "k9"]], { keys: ["k0", "k1"], index: 1 }, [true, false]],
  ])("%s", (_name, steps, history, expected) => {
    const h = run(steps);
    expect(h).toEqual(history);
    expect(flags(h)).toEqual(expected);
  });
});

describe("the game status badge", () => {
  it.each([
    ["ChampSelect", "Champ Select", true],
    ["GameStart", "Loading", true],
    ["InProgress", "In Game", true],
    ["Reconnect", "Reconnecting", true],
    ["None", "Not in game", false],
    ["Lobby", "Not in game", false],
    ["Matchmaking", "Not in game", false],
    ["EndOfGame", "Not in game", false],
    ["champselect", "Not in game", false],
    ["", "Not in game", false],
    ["constructor", "Not in game", false],
  ])("phase %j shows %j (linked: %s)", (phase, label, active) => {
    expect(gameStatus(phase)).toEqual({ label, active });
  });
});

describe("platform labels", () => {
  it.each([
    ["EUW1", "EUW"],
    ["euw1", "EUW"],
    ["Eun1", "EUNE"],
    ["LA1", "LAN"],
    ["la2", "LAS"],
    ["OC1", "OCE"],
    ["KR", "KR"],
    ["PBE1", "PBE1"],
    ["xx9", "xx9"],
    ["", ""],
    ["constructor", "constructor"],
  ])("%j is shown as %j", (id, label) => {
    expect(platformLabel(id)).toBe(label);
  });
});

describe("the champion list's reply shapes", () => {
  const ahri = { id: 103, name: "Ahri", slug: "ahri" };
  it.each<[string, unknown, unknown[]]>([
    ["a list as it is", [ahri], [ahri]],
    ["an object's champions", { champions: [ahri], patch: "15.12" }, [ahri]],
    ["champions null: empty", { champions: null }, []],
    ["an object without champions: empty", { data: [ahri] }, []],
    ["champions that are no list: empty", { champions: "ahri" }, []],
    ["null: empty", null, []],
    ["a text: empty", "ahri", []],
    ["a number: empty", 5, []],
    [
      "entries a search could not match or route are left out",
      [ahri, null, { id: 1, name: "Annie" }, { id: "2", name: "Olaf", slug: "olaf" }, { id: 3, name: 7, slug: "x" }],
      [ahri],
    ],
  ])("%s", (_name, reply, list) => {
    expect(championListFrom(reply)).toEqual(list);
  });
});

describe("the account switcher", () => {
  const account = (puuid: string, lastSeenAt: number): SavedAccount => ({
    puuid,
    gameName: `Player ${puuid}`,
    tagLine: "EUW",
    region: "EUW1",
    profileIconId: 1,
    summonerLevel: 30,
    lastSeenAt,
  });
  const [a, b, c] = [account("a", 3), account("b", 2), account("c", 1)];

  it.each([
    ["the current one first, the others as stored", [a, b, c], b, ["b", "a", "c"]],
    ["the first current stays first", [a, b, c], a, ["a", "b", "c"]],
    ["no current account: as stored", [a, b], null, ["a", "b"]],
  ])("%s", (_name, accounts, current, order) => {
    expect(switcherOrder(accounts, current).map((x) => x.puuid)).toEqual(order);
  });

  it("opens a saved account's profile under its platform id in lower case", () => {
    expect(accountPath({ ...a, region: "EUW1", gameName: "Quill Tester", tagLine: "E/W" })).toBe(
      "/summoner-profile/euw1/Quill%20Tester/E%2FW",
    );
  });
});

describe("the centred group beside the left group", () => {
  it.each([
    // left group's right edge, search box's left edge, history width → shift
    ["room enough: the search box stays centred", 200, 380, 88, 0],
    ["exactly 8 px clear: still centred", 200, 304, 88, 0],
    ["the left group reaches the history buttons: moved just enough", 250, 270, 88, 84],
    ["fractional edges move a whole pixel further", 250.4, 270, 88, 85],
  ])("%s", (_name, leftRight, searchLeft, historyWidth, shift) => {
    expect(centreShift(leftRight, searchLeft, historyWidth)).toBe(shift);
  });
});
