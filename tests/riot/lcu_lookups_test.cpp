// The League client's summoner lookups through `quillmere-headless`, which
// finds the simulated client in /proc by itself: the answers, the request
// paths, the redacted failure texts and their reports.
#include <gtest/gtest.h>

#include "lcu/lcu_support.hpp"
#include "session.hpp"
#include "support/backend_texts.hpp"

namespace qm {
namespace {

using namespace std::chrono_literals;
using riot_test::Reply;
using riot_test::Report;
using riot_test::Session;

struct World {
  test::CliRoot root;
  test::LcuPeer peer{root, {"--lcu-process", "--peer", "analytics"}};
  Json defaults;  // the client's state as it started
};
World* world = nullptr;

class Peers : public ::testing::Environment {
 public:
  void SetUp() override {
    world = new World();
    world->defaults = world->peer.state();
  }
  void TearDown() override { delete world; }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new Peers);

Json settings() {
  return {{"lcu_root_certificate", world->root.pem()},
          {"analytics_host", world->peer.sim().url("analytics")},
          {"analytics_project_key", "phc_riot_lcu_tests"},
          {"extra_ca_certificate", world->peer.sim().ca_pem()}};
}

// The current-summoner request answers 599 once; its report ends a series.
riot_test::Marker lcu_marker() {
  return riot_test::Marker{{{"peer", "lcu"}, {"path", "/lol-summoner/v1/current-summoner"}, {"status", 599}},
                      "lcu_get_current_summoner",
                      Json::object(),
                      "lcu_get_current_summoner",
                      "LCU GET /lol-summoner/v1/current-summoner \xE2\x86\x92 599"};
}

std::vector<std::string> summoner_targets() {
  std::vector<std::string> out;
  for (const auto& r : world->peer.requests("GET")) {
    std::string path = r["path"];
    if (path.rfind("/lol-summoner/", 0) == 0) out.push_back(path);
  }
  return out;
}

void wait_connected(Session& s) {
  ASSERT_TRUE(test::wait_until(
      [&] {
        Reply r = s.call("lcu_is_connected", Json::object());
        return r.ok && r.value == true;
      },
      test::wait_limit, 100ms))
      << "the program did not find the simulated client";
}

const std::string arrow = " \xE2\x86\x92 ";
const std::string blue_puuid = "6f1c2b1e-8d4a-5f3e-9a7b-2c5d8e1f4a60";
const std::string alias_path = "/lol-summoner/v1/alias/lookup";
const std::string by_puuid = "/lol-summoner/v2/summoners/puuid/";
const std::string refused = "LcuAlias.puuid: an empty, \".\" or \"..\" path segment is refused";

Json lcu_rule(const std::string& prefix, Json answer) {
  answer["peer"] = "lcu";
  answer["path_prefix"] = prefix;
  return answer;
}

Json summoner(Json changes) {
  Json s = world->defaults["currentSummoner"];
  for (const auto& [k, v] : changes.items()) s[k] = v;
  return s;
}

TEST(LcuLookups, AnswersPathsFailuresAndReports) {
  Session s(settings());
  wait_connected(s);
  const std::string blue = R"({"puuid":")" + blue_puuid +
                           R"(","gameName":"Blue Heron","tagLine":"EUW","summonerLevel":187,"profileIconId":29})";
  struct Case {
    const char* what;
    const char* cmd;
    Json args;
    Json state;               // replaces these members of the client's state
    std::vector<Json> rules;  // scripted answers
    std::string value;        // the answer's JSON text; empty when it must fail
    std::string error;        // the whole error text, or (ending in "…") its beginning
    std::vector<std::string> targets;
  };
  const Json current = Json::object();
  const Json heron = {{"gameName", "blue heron"}, {"tagLine", "euw"}};
  const std::string heron_lookup = alias_path + "?gameName=blue%20heron&tagLine=euw";
  const Case cases[] = {
      {"the player logged in", "lcu_get_current_summoner", current, {}, {}, blue, "",
       {"/lol-summoner/v1/current-summoner"}},
      {"nobody logged in", "lcu_get_current_summoner", current, {{"currentSummoner", nullptr}}, {}, "",
       "LCU GET /lol-summoner/v1/current-summoner" + arrow + "404 Not Found", {"/lol-summoner/v1/current-summoner"}},
      {"an empty game name", "lcu_get_current_summoner", current,
       {{"currentSummoner", summoner({{"gameName", ""}, {"tagLine", ""}})}}, {}, "",
       test::backend_text("summonerNotReady"),
       {"/lol-summoner/v1/current-summoner"}},
      {"an empty puuid", "lcu_get_current_summoner", current, {{"currentSummoner", summoner({{"puuid", ""}})}}, {},
       "", "LCU summoner not ready", {"/lol-summoner/v1/current-summoner"}},
      {"only the tag line empty", "lcu_get_current_summoner", current,
       {{"currentSummoner", summoner({{"tagLine", ""}})}}, {},
       R"({"puuid":")" + blue_puuid + R"(","gameName":"Blue Heron","tagLine":"","summonerLevel":187,"profileIconId":29})",
       "", {"/lol-summoner/v1/current-summoner"}},
      {"a level with a fraction", "lcu_get_current_summoner", current,
       {{"currentSummoner", summoner({{"summonerLevel", 30.0}})}}, {}, "", "SummonerProfile.summonerLevel…",
       {"/lol-summoner/v1/current-summoner"}},
      {"a 500", "lcu_get_current_summoner", current, {},
       {lcu_rule("/lol-summoner/v1/current-summoner", {{"status", 500}, {"body", "{}"}})}, "",
       "LCU GET /lol-summoner/v1/current-summoner" + arrow + "500 Internal Server Error",
       {"/lol-summoner/v1/current-summoner"}},
      {"by Riot ID, spelled as the client spells it", "lcu_get_summoner_by_riot_id", heron, {}, {}, blue, "",
       {heron_lookup, by_puuid + blue_puuid}},
      {"by Riot ID, letters outside ASCII", "lcu_get_summoner_by_riot_id",
       {{"gameName", "J\xC3\xB6hn D\xC3\xB8" "e"}, {"tagLine", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE5\xA4\xA9"}}, {},
       {}, R"({"puuid":"0b7e9d24-31c6-5a8f-b2d0-7e4f6a9c1d35","gameName":"J\u00f6hn D\u00f8e",)"
           R"("tagLine":"\u30c6\u30b9\u30c8\u5929","summonerLevel":740,"profileIconId":4649})",
       "",
       {alias_path + "?gameName=J%C3%B6hn%20D%C3%B8e&tagLine=%E3%83%86%E3%82%B9%E3%83%88%E5%A4%A9",
        by_puuid + "0b7e9d24-31c6-5a8f-b2d0-7e4f6a9c1d35"}},
      {"a name that would add query members", "lcu_get_summoner_by_riot_id",
       {{"gameName", "Quill&tagLine=x#y?z/%"}, {"tagLine", "Q7X"}}, {}, {}, "",
       "LCU GET " + alias_path + "?<redacted>" + arrow + "404 Not Found",
       {alias_path + "?gameName=Quill%26tagLine%3Dx%23y%3Fz%2F%25&tagLine=Q7X"}},
      {"an empty game name is sent", "lcu_get_summoner_by_riot_id", {{"gameName", ""}, {"tagLine", "EUW"}}, {}, {},
       "", "LCU GET " + alias_path + "?<redacted>" + arrow + "404 Not Found",
       {alias_path + "?gameName=&tagLine=EUW"}},
      {"an alias reply without puuid", "lcu_get_summoner_by_riot_id", heron, {},
       {lcu_rule(alias_path, {{"json", {{"alias", {{"gameName", "Blue Heron"}, {"tagLine", "EUW"}}}}}})}, "",
       "LcuAlias: missing required member `puuid`…", {heron_lookup}},
      {"an alias that is a string", "lcu_get_summoner_by_riot_id", heron, {},
       {lcu_rule(alias_path, {{"json", {{"alias", "Blue Heron#EUW"}, {"puuid", blue_puuid}}}})}, "", "LcuAlias.alias…",
       {heron_lookup}},
      {"an alias puuid of ..", "lcu_get_summoner_by_riot_id", heron, {},
       {lcu_rule(alias_path, {{"json", {{"alias", {{"gameName", "B"}, {"tagLine", "E"}}}, {"puuid", ".."}}}})}, "",
       refused, {heron_lookup}},
      {"an empty alias puuid", "lcu_get_summoner_by_riot_id", heron, {},
       {lcu_rule(alias_path, {{"json", {{"alias", {{"gameName", "B"}, {"tagLine", "E"}}}, {"puuid", ""}}}})}, "",
       refused, {heron_lookup}},
      {"an alias puuid holding a slash is encoded", "lcu_get_summoner_by_riot_id", heron, {},
       {lcu_rule(alias_path, {{"json", {{"alias", {{"gameName", "B"}, {"tagLine", "E"}}}, {"puuid", "a/b c"}}}})}, "",
       "LCU GET " + by_puuid + "<redacted>" + arrow + "404 Not Found", {heron_lookup, by_puuid + "a%2Fb%20c"}},
      {"the summoner request fails", "lcu_get_summoner_by_riot_id", heron, {},
       {lcu_rule(by_puuid, {{"status", 500}})}, "",
       "LCU GET " + by_puuid + "<redacted>" + arrow + "500 Internal Server Error",
       {heron_lookup, by_puuid + blue_puuid}},
      {"a summoner reply that is not JSON", "lcu_get_summoner_by_riot_id", heron, {},
       {lcu_rule(by_puuid, {{"fault", "malformed_json"}})}, "", "malformed JSON…",
       {heron_lookup, by_puuid + blue_puuid}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world->peer.sim().clear();
    Json state = {{"currentSummoner", world->defaults["currentSummoner"]}, {"summoners", world->defaults["summoners"]}};
    for (const auto& [k, v] : c.state.items()) state[k] = v;
    world->peer.set_state(state);
    for (const auto& rule : c.rules) world->peer.sim().script(rule);

    Reply r = s.call(c.cmd, c.args);
    if (!c.value.empty()) {
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(json::dump(r.value), json::dump(*json::parse(c.value)));
    } else {
      ASSERT_FALSE(r.ok);
      const std::string ellipsis = "\xE2\x80\xA6";
      if (c.error.size() > 3 && c.error.substr(c.error.size() - 3) == ellipsis) {
        EXPECT_EQ(r.error.rfind(c.error.substr(0, c.error.size() - 3), 0), 0u) << r.error;
      } else {
        EXPECT_EQ(r.error, c.error);
      }
    }
    EXPECT_EQ(summoner_targets(), c.targets);

    auto got = riot_test::settled_reports(world->peer.sim(), s, lcu_marker());
    if (r.ok) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Report{c.cmd, r.error, {}}));
    EXPECT_EQ(got[0].properties.value("lcu_connected", false), true);
    const std::string all = json::dump(got[0].properties);
    for (const auto& [k, v] : c.args.items()) {
      const std::string text = v;
      if (text.size() > 3) {
        EXPECT_EQ(all.find(text), std::string::npos) << text;
      }
    }
    EXPECT_EQ(all.find(world->peer.token()), std::string::npos);
  }
}

}  // namespace
}  // namespace qm
