// The command map's promise is a compile error for a wrong call. These checks
// are judged by tsc (`tsc -b` covers the tests): each `@ts-expect-error`
// fails the build when its line compiles. The calls sit in functions that are
// never run, so nothing is sent.
import { describe, expectTypeOf, it } from "vitest";
import { invoke } from "./core";
import { createBridgeDouble } from "../../test/double/double";
import { invokeWithReport } from "../analytics/report";
import type { ApplyRunePageResult, ChampSelectSnapshot, MatchDto } from "./types";

describe("the typed command map", () => {
  it("refuses a misspelled name, a wrong or missing argument, and a plug-in name", () => {
    const rejected = () => {
      // @ts-expect-error a misspelled command name
      void invoke("lcu_hover_champoin", { championId: 103 });
      // @ts-expect-error the argument of the wrong type
      void invoke("lcu_hover_champion", { championId: "103" });
      // @ts-expect-error a required argument left out
      void invoke("lcu_hover_champion");
      // @ts-expect-error the argument under another name
      void invoke("lcu_hover_champion", { champion_id: 103 });
      // @ts-expect-error one of two required arguments missing
      void invoke("lcu_set_my_spells", { spell1Id: 4 });
      // @ts-expect-error an argument for a command that takes none
      void invoke("dd_get_version", { version: "15.12.1" });
      // @ts-expect-error a member of a nested record misspelled
      void invoke("lolalytics_get_opponent_build", { request: { slug: "ahri", oponent: "yasuo" } });
      // @ts-expect-error an image kind the back end does not know
      void invoke("dd_get_asset", { asset: { type: "Splash", champion_id: 103 } });
      // @ts-expect-error plug-in calls go through the bridge's own helpers
      void invoke("plugin:app|version");
      // @ts-expect-error the reporting call is typed the same way
      void invokeWithReport("lcu_get_champ_select_snapshots");
    };
    expectTypeOf(rejected).toBeFunction();
  });

  it("accepts the calls the back end takes", () => {
    const accepted = () => {
      void invoke("dd_get_version");
      void invoke("dd_get_version", {});
      // Every argument optional: the object may be left out, a text may be null.
      void invoke("lolalytics_get_tierlist");
      void invoke("lolalytics_get_tierlist", { tier: "gold", region: null, lane: undefined });
      void invoke("api_get_matches_by_puuid", { region: "EUW1", puuid: "p", start: 0, count: 10 });
      void invoke("api_get_matches_by_puuid", { region: "EUW1", puuid: "p", start: 0, count: 10, queue: 420 });
      void invoke("dd_get_asset", { asset: { type: "CdChampionIcon", champion_id: 103 } });
    };
    expectTypeOf(accepted).toBeFunction();
  });

  it("answers each command with its own type", () => {
    expectTypeOf(invoke<"dd_get_version">).returns.resolves.toEqualTypeOf<string>();
    expectTypeOf(invoke<"lcu_is_connected">).returns.resolves.toEqualTypeOf<boolean>();
    expectTypeOf(invoke<"lcu_apply_rune_page">).returns.resolves.toEqualTypeOf<ApplyRunePageResult>();
    expectTypeOf(invoke<"api_get_matches_by_puuid">).returns.resolves.toEqualTypeOf<MatchDto[]>();
    expectTypeOf(invokeWithReport<"lcu_get_champ_select_snapshot">).returns.resolves.toEqualTypeOf<ChampSelectSnapshot>();
  });

  it("types the test double over the same map", () => {
    const steer = () => {
      const double = createBridgeDouble({
        failures: { lcu_hover_champion: "Champion select is no longer active.", "plugin:store|load": "broken" },
        latency: { dd_get_items: 10 },
      });
      double.setHandler("dd_get_asset", (args) => `/cache/${args.asset.type}.png`);
      // @ts-expect-error the handler reads an argument the command does not have
      double.setHandler("dd_get_asset", (args) => args.path);
      // @ts-expect-error a failure set for a misspelled command would never fire
      createBridgeDouble({ failures: { lcu_hover_champoin: "x" } });
      // @ts-expect-error as would a slowed-down one
      double.setLatency({ dd_get_itemz: 10 });
      // @ts-expect-error or a failing one told later
      double.fail("dd_get_runez", "Failed to fetch rune trees: timeout");
    };
    expectTypeOf(steer).toBeFunction();
  });
});
