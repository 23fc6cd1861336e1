// Champion hover and summoner spells: the session rules on small fixtures,
// then both commands through the dispatcher against the simulated client.
#include <gtest/gtest.h>

#include "commands/champ_select/champ_select.hpp"
#include "lcu/lcu_support.hpp"
#include "settings/settings.hpp"
#include "support/backend_texts.hpp"
#include "support/test_app.hpp"

namespace qm {
namespace {

Json parse(const char* text) { return *json::parse(text); }

// The local player sits in cell 2 with one open pick action (id 15); cell 0
// has picked 266, the other team's cell 5 has 157; 86 and 103 are banned.
Json base_session() {
  return parse(R"({
    "localPlayerCellId": 2,
    "myTeam": [{"cellId": 0, "championId": 266}, {"cellId": 2, "championId": 0, "championPickIntent": 64}],
    "theirTeam": [{"cellId": 5, "championId": 157}],
    "actions": [
      [{"id": 1, "actorCellId": 0, "championId": 86, "completed": true, "isAllyAction": true, "type": "ban"},
       {"id": 2, "actorCellId": 5, "championId": 103, "completed": true, "isAllyAction": false, "type": "ban"},
       {"id": 3, "actorCellId": 2, "championId": 12, "completed": false, "type": "ban"}],
      [{"id": 15, "actorCellId": 2, "championId": 64, "completed": false, "isInProgress": true, "type": "pick"}]
    ]})");
}

Json with(Json session, const char* pointer, Json value) {
  session[Json::json_pointer(pointer)] = std::move(value);
  return session;
}

TEST(PickAction, FindMyPickAction) {
  auto pick = [](std::int64_t id, std::int64_t actor, Json completed, bool in_progress = false) {
    return Json{{"id", id}, {"actorCellId", actor}, {"completed", completed}, {"isInProgress", in_progress},
                {"type", "pick"}};
  };
  struct Case {
    const char* label;
    Json session;
    std::optional<PickAction> expected;
  };
  const Json base = base_session();
  const Case cases[] = {
      {"the open pick action", base, PickAction{15, false}},
      {"a spectator", with(base, "/isSpectating", true), std::nullopt},
      {"isSpectating other than true", with(base, "/isSpectating", "yes"), PickAction{15, false}},
      {"no local cell", [&] { Json s = base; s.erase("localPlayerCellId"); return s; }(), std::nullopt},
      {"a negative local cell", with(base, "/localPlayerCellId", -1), std::nullopt},
      {"a local cell written 2.0", with(base, "/localPlayerCellId", 2.0), std::nullopt},
      {"the local cell not in the team", with(base, "/myTeam/1/cellId", 3), std::nullopt},
      {"no actions", [&] { Json s = base; s.erase("actions"); return s; }(), std::nullopt},
      {"a completed pick", with(base, "/actions/1/0/completed", true), PickAction{15, true}},
      {"completed not a boolean", with(base, "/actions/1/0/completed", 1), std::nullopt},
      {"type in another case", with(base, "/actions/1/0/type", "Pick"), std::nullopt},
      {"an id written 15.0", with(base, "/actions/1/0/id", 15.0), std::nullopt},
      {"a negative id", with(base, "/actions/1/0/id", -15), std::nullopt},
      {"an actor cell 2^32 + 2 is not cell 2", with(base, "/actions/1/0/actorCellId", 4294967298LL), std::nullopt},
      {"two open picks, the second not in progress",
       with(base, "/actions/1", Json::array({pick(20, 2, false), pick(21, 2, false)})), PickAction{20, false}},
      {"two open picks, the second in progress",
       with(base, "/actions/1", Json::array({pick(20, 2, false), pick(21, 2, false, true)})), PickAction{21, false}},
      {"three open picks, the later ones in progress",
       with(base, "/actions/1", Json::array({pick(20, 2, false), pick(21, 2, false, true), pick(22, 2, false, true)})),
       PickAction{22, false}},
      {"a completed pick after an open one",
       with(base, "/actions/1", Json::array({pick(20, 2, false, true), pick(21, 2, true)})), PickAction{21, true}},
      {"another player's pick only", with(base, "/actions/1", Json::array({pick(20, 0, false, true)})), std::nullopt},
      {"a group that is not an array", with(base, "/actions/0", 7), PickAction{15, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(find_my_pick_action(c.session), c.expected) << c.label;
}

TEST(Hover, BuildHoverRequestChecksInOrder) {
  const Json base = base_session();
  const Json spectator = with(base, "/isSpectating", true);
  const Json locked = with(base, "/actions/1/0/completed", true);
  struct Case {
    const char* label;
    Json session;
    std::int32_t champion;
    const char* error;  // nullptr: the request is built
  };
  const Case cases[] = {
      {"champion 0 before anything else", spectator, 0, test::backend_text("invalidChampion").c_str()},
      {"a negative champion", base, -3, "Choose a valid champion."},
      {"a spectator", spectator, 1, test::backend_text("noPickAction").c_str()},
      {"no pick action", with(base, "/actions/1", Json::array()), 1,
       "No champion pick is available for you right now."},
      {"locked in, even for a banned champion", locked, 86, test::backend_text("lockedIn").c_str()},
      {"locked in, for a free champion", locked, 1, "Your champion is already locked in."},
      {"banned by the own team", base, 86, test::backend_text("championTaken").c_str()},
      {"banned by the other team", base, 103, "That champion has been picked or banned."},
      {"in a team's ban list", with(base, "/bans", parse(R"({"myTeamBans": [], "theirTeamBans": [99]})")), 99,
       "That champion has been picked or banned."},
      {"banned while duplicate picks are allowed", with(base, "/allowDuplicatePicks", true), 103,
       "That champion has been picked or banned."},
      {"a teammate's champion", base, 266, "That champion has been picked or banned."},
      {"an opponent's champion", base, 157, "That champion has been picked or banned."},
      {"a teammate's champion written beyond 32 bits", with(base, "/myTeam/0/championId", 4294967562LL), 266,
       "That champion has been picked or banned."},
      {"a teammate's champion with duplicate picks", with(base, "/allowDuplicatePicks", true), 266, nullptr},
      {"the own hover again", base, 64, nullptr},
      {"the own current pick", with(base, "/myTeam/1/championId", 7), 7, nullptr},
      {"a hovered ban is no ban", base, 12, nullptr},
      {"a free champion", base, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = build_hover_request(c.session, c.champion);
    if (c.error) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error);
    } else {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(r->path, "/lol-champ-select/v1/session/actions/15");
      EXPECT_EQ(json::dump(r->body), R"({"championId":)" + std::to_string(c.champion) + R"(,"completed":false})");
    }
  }
}

// ---- against the simulated client ----

struct World {
  test::CliRoot root;
  test::LcuPeer peer{root, {"--lcu-scenario", test::scenario("lcu-champ-select.json")}};
  Json scenario = peer.state();
};
World* world = nullptr;

class Environment : public testing::Environment {
 public:
  void SetUp() override {
    world = new World();
    Settings s = default_settings();
    s.lcu_root_certificate = world->root.pem();
    install_settings(s);
  }
  // The temporary roots and the simulated peers go with the world.
  void TearDown() override {
    delete world;
    world = nullptr;
  }
};
const auto* const environment = testing::AddGlobalTestEnvironment(new Environment);

class WithClient : public testing::Test {
 public:
  void SetUp() override {
    world->peer.sim().clear();
    world->peer.set_state(world->scenario);
    app.state().manage(lcu);
    lcu->update(world->peer.credentials());
  }

  Answer call(const std::string& name, Json args) { return test::call_command(app, name, std::move(args)); }

  std::vector<Json> requests(const std::string& method = {}) { return world->peer.requests(method); }

  test::TestApp app;
  std::shared_ptr<LcuState> lcu = std::make_shared<LcuState>(world->root.pem());
};

std::string reader_error(const std::string& text) {
  auto r = json::read_text<std::string>(text);
  return r ? std::string() : r.error();
}

TEST_F(WithClient, HoverRefusalsInOrder) {
  const Json session = world->scenario["session"];
  struct Case {
    const char* label;
    std::function<void(WithClient&)> arrange;
    std::int32_t champion;
    std::string error;
    std::size_t gets;  // requests made before the answer
  };
  auto set = [](Json state) { return [state](WithClient&) { world->peer.set_state(state); }; };
  auto script = [](Json rule) {
    return [rule](WithClient&) {
      Json r = rule;
      r["peer"] = "lcu";
      world->peer.sim().script(r);
    };
  };
  const Case cases[] = {
      {"no credentials", [](WithClient& t) { t.lcu->update(std::nullopt); }, 1, "LCU not connected", 0},
      {"outside champion select, whatever the champion", set({{"phase", "Lobby"}}), 0,
       test::backend_text("champSelectGone"), 1},
      {"the phase request refused", script({{"path", "/lol-gameflow/v1/gameflow-phase"}, {"status", 500}}), 1,
       test::backend_text("lcuRequest"), 1},
      {"a phase that is not JSON", script({{"path", "/lol-gameflow/v1/gameflow-phase"}, {"fault", "malformed_json"}}),
       1, reader_error("\"Champ"), 1},
      {"a phase that is not a string", script({{"path", "/lol-gameflow/v1/gameflow-phase"}, {"json", 5}}), 1,
       reader_error("5"), 1},
      {"a stale token",
       [](WithClient& t) {
         t.lcu->update(LcuCredentials{static_cast<std::uint16_t>(world->peer.port()), "old"});
       },
       1, "LCU GET /lol-gameflow/v1/gameflow-phase \u2192 401 Unauthorized", 1},
      {"no session", set({{"session", nullptr}}), 1, "LCU GET /lol-champ-select/v1/session \u2192 404 Not Found", 2},
      {"a session that is not JSON", script({{"path", "/lol-champ-select/v1/session"}, {"body", "{\"myTeam\":"}}), 1,
       json::parse("{\"myTeam\":").error(), 2},
      {"champion 0 only after both requests", [](WithClient&) {}, 0, "Choose a valid champion.", 2},
      {"a spectator", set({{"session", with(session, "/isSpectating", true)}}), 1,
       "No champion pick is available for you right now.", 2},
      {"locked in", set({{"session", with(session, "/actions/3/1/completed", true)}}), 1,
       "Your champion is already locked in.", 2},
      {"banned", [](WithClient&) {}, 555, "That champion has been picked or banned.", 2},
      {"the PATCH refused", script({{"method", "PATCH"}, {"status", 500}}), 1,
       "LCU PATCH /lol-champ-select/v1/session/actions/15 \u2192 500 Internal Server Error", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    c.arrange(*this);
    auto a = call("lcu_hover_champion", {{"championId", c.champion}});
    ASSERT_FALSE(a.ok);
    EXPECT_EQ(a.error, c.error);
    EXPECT_EQ(a.error.find(world->peer.token()), std::string::npos);
    EXPECT_EQ(requests("GET").size(), c.gets);
    if (c.label != std::string("the PATCH refused")) {
      EXPECT_TRUE(requests("PATCH").empty());
    }
  }
}

TEST_F(WithClient, HoverPatchesThePickAction) {
  auto a = call("lcu_hover_champion", {{"championId", 517}});
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.value, nullptr);
  auto patches = requests("PATCH");
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0]["path"], "/lol-champ-select/v1/session/actions/15");
  EXPECT_EQ(patches[0]["body"], R"({"championId":517,"completed":false})");
  EXPECT_EQ(patches[0]["headers"]["content-type"], "application/json");
  // The client shows it as the player's intent; nothing is locked in.
  Json session = world->peer.state()["session"];
  EXPECT_EQ(session["myTeam"][2]["championPickIntent"], 517);
  EXPECT_EQ(session["actions"][3][1]["completed"], false);

  // A teammate's champion passes once duplicate picks are allowed.
  world->peer.set_state({{"session", with(session, "/allowDuplicatePicks", true)}});
  a = call("lcu_hover_champion", {{"championId", 266}});
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(requests("PATCH").back()["body"], R"({"championId":266,"completed":false})");
}

TEST_F(WithClient, SpellsAreSentAsGiven) {
  struct Case {
    std::int32_t one, two;
  };
  const Case cases[] = {{4, 14}, {4, 4}, {0, -1}, {2147483647, -2147483648}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.one) + "," + std::to_string(c.two));
    world->peer.sim().clear();
    auto a = call("lcu_set_my_spells", {{"spell1Id", c.one}, {"spell2Id", c.two}});
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.value, nullptr);
    auto patches = requests("PATCH");
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0]["path"], "/lol-champ-select/v1/session/my-selection");
    EXPECT_EQ(patches[0]["body"],
              "{\"spell1Id\":" + std::to_string(c.one) + ",\"spell2Id\":" + std::to_string(c.two) + "}");
    EXPECT_TRUE(requests("GET").empty()) << "no phase check";
    Json me = world->peer.state()["session"]["myTeam"][2];
    EXPECT_EQ(me["spell1Id"], c.one);
    EXPECT_EQ(me["spell2Id"], c.two);
  }
}

TEST_F(WithClient, SpellsOutsideChampionSelectAreSentAndRefusedByTheClient) {
  world->peer.set_state({{"phase", "None"}, {"session", nullptr}});
  auto a = call("lcu_set_my_spells", {{"spell1Id", 4}, {"spell2Id", 7}});
  ASSERT_FALSE(a.ok);
  EXPECT_EQ(a.error, "LCU PATCH /lol-champ-select/v1/session/my-selection \u2192 404 Not Found");
  EXPECT_EQ(requests("PATCH").size(), 1u);

  lcu->update(std::nullopt);
  a = call("lcu_set_my_spells", {{"spell1Id", 4}, {"spell2Id", 7}});
  EXPECT_EQ(a.error, "LCU not connected");
}

TEST_F(WithClient, ArgumentsAreReadStrictly) {
  struct Case {
    const char* args;
    bool runs;
  };
  const Case cases[] = {
      {R"({"championId": 1.5})", false},  {R"({"championId": 1.0})", false},
      {R"({"championId": 1e2})", false},  {R"({"championId": 4294967296})", false},
      {R"({"championId": "103"})", false}, {R"({})", false},
      {R"({"championId": 103})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    world->peer.sim().clear();
    auto a = call("lcu_hover_champion", parse(c.args));
    EXPECT_EQ(!requests().empty(), c.runs);
    if (!c.runs) {
      EXPECT_EQ(a.error.rfind("invalid args `championId` for command `lcu_hover_champion`: ", 0), 0u) << a.error;
    }
  }
}

}  // namespace
}  // namespace qm
