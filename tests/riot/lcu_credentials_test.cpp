// The lookup by Riot ID reads the League client's credentials afresh before
// each of its two requests: a client that goes away, or is replaced, during
// the alias lookup changes where (and whether) the second request goes. The
// credentials are set by the test here, in the program's own process, so the
// change lands exactly between the two requests.
#include <gtest/gtest.h>

#include <future>

#include "lcu/lcu_support.hpp"
#include "settings/settings.hpp"
#include "support/backend_texts.hpp"
#include "support/test_app.hpp"
#include "support/wait.hpp"
#include "telemetry/reports.hpp"
#include "telemetry/telemetry.hpp"

namespace qm {
namespace {

struct World {
  test::CliRoot root;
  test::LcuPeer first{root, {"--peer", "analytics"}};
  test::LcuPeer second{root};
};
World* world = nullptr;

class Environment : public testing::Environment {
 public:
  void SetUp() override {
    world = new World();
    Settings s = default_settings();
    s.lcu_root_certificate = world->root.pem();
    s.extra_ca_certificate = world->first.sim().ca_pem();
    install_settings(s);
    init_telemetry("phc_riot_credentials", world->first.sim().url("analytics"));
    set_install_id("riot-credentials-test");
  }
  void TearDown() override { delete world; }
};
const auto* const environment = testing::AddGlobalTestEnvironment(new Environment);

std::vector<std::string> paths(test::LcuPeer& peer) {
  std::vector<std::string> out;
  for (const auto& r : peer.requests("GET")) out.push_back(r["path"]);
  return out;
}

// The reports made so far, once a marker made last has arrived.
std::vector<std::string> settled_reports() {
  static int n = 0;
  const std::string marker = "marker-" + std::to_string(++n);
  report_error("marker", marker);
  std::vector<std::string> out;
  const bool arrived = test::wait_until([&] {
    out.clear();
    for (auto& r : world->first.sim().requests("analytics")) {
      auto body = json::parse(r.value("body", ""));
      if (!body) continue;
      Json props = body->value("properties", Json::object());
      out.push_back(props.value("scope", "") + ": " + props["$exception_list"][0].value("value", ""));
    }
    return !out.empty() && out.back() == "marker: " + marker;
  });
  if (!arrived) {
    ADD_FAILURE() << "the marker report did not arrive";
    return out;
  }
  out.pop_back();
  return out;
}

const std::string alias_lookup = "/lol-summoner/v1/alias/lookup?gameName=Blue%20Heron&tagLine=EUW";
const std::string blue_summoner = "/lol-summoner/v2/summoners/puuid/6f1c2b1e-8d4a-5f3e-9a7b-2c5d8e1f4a60";

TEST(LcuLookupCredentials, ReadAfreshBeforeTheSecondRequest) {
  test::TestApp app;
  auto state = std::make_shared<LcuState>(world->root.pem());
  app.state().manage(state);
  struct Case {
    const char* what;
    bool replaced;  // else cleared
    std::vector<std::string> first, second;
  };
  const Case cases[] = {
      {"the client goes away", false, {alias_lookup}, {}},
      {"another client takes its place", true, {alias_lookup}, {blue_summoner}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world->first.sim().clear();
    world->second.sim().clear();
    state->update(world->first.credentials());
    // The alias lookup is held at the client until the credentials have
    // changed; it is logged as it arrives.
    std::future<Answer> answer;
    auto held = world->first.sim().hold({{"peer", "lcu"}, {"path_prefix", "/lol-summoner/v1/alias/"}});
    answer = std::async(std::launch::async, [&] {
      return test::call_command(app, "lcu_get_summoner_by_riot_id", {{"gameName", "Blue Heron"}, {"tagLine", "EUW"}});
    });
    ASSERT_TRUE(world->first.sim().wait_for_requests("lcu", "/lol-summoner/v1/alias/"));
    ASSERT_EQ(paths(world->first), std::vector<std::string>{alias_lookup});
    state->update(c.replaced ? std::optional<LcuCredentials>(world->second.credentials()) : std::nullopt);
    EXPECT_EQ(held.release(), 1);

    Answer a = answer.get();
    if (c.replaced) {
      ASSERT_TRUE(a.ok) << a.error;
      EXPECT_EQ(a.value["gameName"], "Blue Heron");
    } else {
      ASSERT_FALSE(a.ok);
      EXPECT_EQ(a.error, "LCU not connected");
    }
    EXPECT_EQ(paths(world->first), c.first);
    EXPECT_EQ(paths(world->second), c.second);
    EXPECT_TRUE(settled_reports().empty());
  }
}

TEST(LcuLookupCredentials, WithoutAClientNothingIsAsked) {
  test::TestApp app;
  app.state().manage(std::make_shared<LcuState>(world->root.pem()));
  world->first.sim().clear();
  const std::pair<const char*, Json> calls[] = {
      {"lcu_get_current_summoner", Json::object()},
      {"lcu_get_summoner_by_riot_id", {{"gameName", "Blue Heron"}, {"tagLine", "EUW"}}},
  };
  for (const auto& [cmd, args] : calls) {
    Answer a = test::call_command(app, cmd, args);
    ASSERT_FALSE(a.ok) << cmd;
    EXPECT_EQ(a.error, test::backend_text("lcuNotConnected")) << cmd;
  }
  // Arguments come first: a missing one is the dispatcher's message even
  // without a client.
  Answer a = test::call_command(app, "lcu_get_summoner_by_riot_id", {{"gameName", "Blue Heron"}});
  EXPECT_EQ(a.error,
            "invalid args `tagLine` for command `lcu_get_summoner_by_riot_id`: command lcu_get_summoner_by_riot_id "
            "missing required key tagLine");
  EXPECT_TRUE(paths(world->first).empty());
  EXPECT_TRUE(settled_reports().empty());
}

}  // namespace
}  // namespace qm
