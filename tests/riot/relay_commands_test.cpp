// The seven relay commands through `quillmere-headless`, against the
// simulated Riot-API relay over real TLS: the status texts, the request
// targets, the reports, what stays out of them, and the real samples.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "commands/riot/proxy_config.hpp"
#include "commands/riot/records.hpp"
#include "session.hpp"
#include "support/backend_texts.hpp"

namespace qm {
namespace {

using riot_test::Reply;
using riot_test::Report;
using riot_test::Session;

test::Peersim* sim = nullptr;

class Peers : public ::testing::Environment {
 public:
  void SetUp() override {
    sim = new test::Peersim({"--peer", "riot_relay", "--peer", "analytics", "--riot-relay-key", riot_test::relay_key});
  }
  void TearDown() override { delete sim; }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new Peers);

Json world() {
  std::ifstream in(std::string(QM_FIXTURES) + "/riot/relay/world.json");
  std::stringstream s;
  s << in.rdbuf();
  return *json::parse(s.str());
}

// The player of the real account, league and match-id samples.
const std::string player6 = "ikM8EUTexzDnI6LGsh9RBHMGdSzoLr1ZqaFseNCjV7lwaUR66sYLrnXVy7jCTuLHK2D-JExOdIBwVe";

std::string puuid_of(const std::string& game_name) {
  const Json w = world();
  for (const auto& a : w["accounts"]) {
    if (a.value("gameName", "") == game_name) return a["puuid"];
  }
  ADD_FAILURE() << "no account " << game_name;
  return {};
}

Json relay_rule(Json extra, const char* prefix = "/v1/league/") {
  Json rule = {{"peer", "riot_relay"}, {"path_prefix", prefix}};
  for (const auto& [k, v] : extra.items()) rule[k] = v;
  return rule;
}

const std::string rate_limited = test::backend_text("rateLimited");
const std::string auth_failed = test::backend_text("proxyAuth");

TEST(RelayCommands, StatusesBecomeTheseTexts) {
  Session s(riot_test::peer_settings(*sim));
  struct Case {
    const char* what;
    Json rule;  // members added to a rule on /v1/league/
    std::string page;
    std::string report = {};  // empty: the same as the page text
    bool decode = false;  // the page text is "decode: " and the reader's message
  };
  const Case cases[] = {
      {"401", {{"status", 401}}, auth_failed},
      {"403 with a JSON body", {{"status", 403}, {"json", {{"status", {{"message", "Forbidden"}}}}}}, auth_failed},
      {"404", {{"status", 404}, {"body", "no such player"}}, test::backend_text("notFound")},
      {"429", {{"status", 429}, {"body", "slow down"}}, rate_limited},
      {"500", {{"status", 500}, {"body", "oops"}}, "proxy error (500): oops", "proxy error (500)"},
      {"504", {{"status", 504}, {"body", "oops"}}, "proxy upstream error (504): oops", "proxy upstream error (504)"},
      {"502 empty", {{"status", 502}}, "proxy upstream error (502): ", "proxy upstream error (502)"},
      {"503", {{"status", 503}, {"body", "down"}}, "proxy upstream error (503): down", "proxy upstream error (503)"},
      {"402", {{"status", 402}, {"body", "{\"a\": 1}\n"}}, "proxy error (402): {\"a\": 1}\n", "proxy error (402)"},
      {"400", {{"status", 400}, {"body", "bad"}}, "proxy error (400): bad", "proxy error (400)"},
      {"405", {{"status", 405}, {"body", "x"}}, "proxy error (405): x", "proxy error (405)"},
      {"428", {{"status", 428}, {"body", "x"}}, "proxy error (428): x", "proxy error (428)"},
      {"501", {{"status", 501}, {"body", "x"}}, "proxy error (501): x", "proxy error (501)"},
      {"505", {{"status", 505}, {"body", "x"}}, "proxy error (505): x", "proxy error (505)"},
      {"500 echoing the key", {{"status", 500}, {"body", "key " + riot_test::relay_key + " refused"}},
       "proxy error (500): key <redacted> refused", "proxy error (500)"},
      {"500 with a body that breaks off", {{"status", 500}, {"body", "oops oops"}, {"fault", "close_mid_body"}},
       "proxy error (500): ", "proxy error (500)"},
      {"500 with bytes that are not UTF-8", {{"status", 500}, {"body_base64", "Yf9i"}},
       "proxy error (500): a\xEF\xBF\xBD" "b", "proxy error (500)"},
      {"200 empty", {{"status", 200}}, "decode: ", "", true},
      {"204", {{"status", 204}}, "decode: ", "", true},
      {"200 with text after the value", {{"status", 200}, {"body", "[] x"}}, "decode: ", "", true},
      {"200 not JSON", {{"status", 200}, {"fault", "malformed_json"}, {"json", Json::array()}}, "decode: ", "", true},
      {"200 whose body breaks off", {{"status", 200}, {"body", "[]"}, {"fault", "close_mid_body"}},
       "Transferred a partial file"},
      {"connection dropped", {{"fault", "drop"}}, "Server returned nothing (no headers, no data)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim->clear();
    sim->script(relay_rule(c.rule));
    Reply r = s.call("api_get_ranked_entries_by_puuid", {{"region", "euw1"}, {"puuid", "abc"}});
    ASSERT_FALSE(r.ok);
    if (c.decode) {
      EXPECT_EQ(r.error.rfind("decode: ", 0), 0u) << r.error;
      EXPECT_GT(r.error.size(), 8u) << r.error;
    } else {
      EXPECT_EQ(r.error, c.page);
    }
    auto got = riot_test::settled_reports(*sim, s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (Report{"api_get_ranked_entries_by_puuid", c.report.empty() ? r.error : c.report, {}}));
  }
}

TEST(RelayCommands, TheKeyFollowsNoRedirectToAnotherOrigin) {
  Session s(riot_test::peer_settings(*sim));
  const std::string here = "/v1/league/entries/by-puuid/EUW1/abc";
  struct Case {
    const char* what;
    std::string location;
    bool ok;
    std::vector<std::string> targets;
  };
  const std::string elsewhere = "https://localhost:" + std::to_string(sim->port("riot_relay")) + here + "2";
  const Case cases[] = {
      {"same origin", "/v1/league/entries/by-puuid/EUW1/moved", true, {here, "/v1/league/entries/by-puuid/EUW1/moved"}},
      {"another origin", elsewhere, false, {here}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim->clear();
    sim->script({{"peer", "riot_relay"}, {"path", here}, {"status", 307}, {"headers", {{"Location", c.location}}}});
    Reply r = s.call("api_get_ranked_entries_by_puuid", {{"region", "EUW1"}, {"puuid", "abc"}});
    EXPECT_EQ(r.ok, c.ok) << r.error;
    if (!c.ok) {
      EXPECT_EQ(r.error, "proxy error (307): ");
    }
    EXPECT_EQ(riot_test::relay_targets(*sim), c.targets);
    for (const auto& req : sim->requests("riot_relay")) {
      EXPECT_EQ(req["headers"].value("authorization", ""), "Bearer " + riot_test::relay_key);
    }
  }
}

TEST(RelayCommands, RequestTargets) {
  Session s(riot_test::peer_settings(*sim));
  const std::string blue = puuid_of("Blue Heron");
  struct Case {
    const char* cmd;
    Json args;
    std::vector<std::string> targets;
  };
  const Case cases[] = {
      {"api_get_riot_account_by_riot_id",
       {{"gameName", "Blue Heron"}, {"tagLine", "EUW"}},
       {"/v1/account/by-riot-id/Blue%20Heron/EUW"}},
      {"api_get_riot_account_by_riot_id",
       {{"gameName", "a#/?%&=\xC3\xA9"}, {"tagLine", "x y"}},
       {"/v1/account/by-riot-id/a%23%2F%3F%25%26%3D%C3%A9/x%20y"}},
      {"api_get_summoner_by_riot_id",
       {{"region", "euw1"}, {"gameName", "blue heron"}, {"tagLine", "euw"}},
       {"/v1/account/by-riot-id/blue%20heron/euw", "/v1/summoner/by-puuid/EUW1/" + blue}},
      {"api_find_summoner", {{"gameName", "Blue Heron"}, {"tagLine", "EUW"}}, {"/v1/find/Blue%20Heron/EUW"}},
      {"api_get_ranked_entries_by_puuid", {{"region", "euw1"}, {"puuid", "abc"}}, {"/v1/league/entries/by-puuid/EUW1/abc"}},
      {"api_get_ranked_entries_by_puuid",
       {{"region", "na1 "}, {"puuid", "a/b?c#d&e f\xC3\xA9"}},
       {"/v1/league/entries/by-puuid/NA1%20/a%2Fb%3Fc%23d%26e%20f%C3%A9"}},
      {"api_get_ranked_entries_by_puuid",
       {{"region", "stra\xC3\x9F" "e"}, {"puuid", "Ab"}},
       {"/v1/league/entries/by-puuid/STRASSE/Ab"}},
      {"api_get_ranked_entries_by_puuid",
       {{"region", "\xC3\xA9u/\xEF\xAC\x81"}, {"puuid", "x"}},
       {"/v1/league/entries/by-puuid/%C3%89U%2FFI/x"}},
      {"api_get_match_ids_by_puuid",
       {{"region", "kr"}, {"puuid", "p"}, {"start", 0}, {"count", 10}},
       {"/v1/matches/ids/by-puuid/KR/p?start=0&count=10"}},
      {"api_get_match_ids_by_puuid",
       {{"region", "KR"}, {"puuid", "p"}, {"start", -1}, {"count", 2147483647}},
       {"/v1/matches/ids/by-puuid/KR/p?start=-1&count=2147483647"}},
      {"api_get_match_by_id", {{"region", "na1"}, {"matchId", "NA1_3891319810"}}, {"/v1/matches/NA1/NA1_3891319810"}},
      {"api_get_match_by_id", {{"region", "na1"}, {"matchId", "NA1_1/../x"}}, {"/v1/matches/NA1/NA1_1%2F..%2Fx"}},
      {"api_get_matches_by_puuid",
       {{"region", "jp1"}, {"puuid", "p"}, {"start", 0}, {"count", 10}},
       {"/v1/matches/by-puuid/JP1/p?start=0&count=10"}},
      {"api_get_matches_by_puuid",
       {{"region", "jp1"}, {"puuid", "p"}, {"start", 0}, {"count", 10}, {"queue", nullptr}},
       {"/v1/matches/by-puuid/JP1/p?start=0&count=10"}},
      {"api_get_matches_by_puuid",
       {{"region", "jp1"}, {"puuid", "p"}, {"start", 0}, {"count", 10}, {"queue", 420}},
       {"/v1/matches/by-puuid/JP1/p?start=0&count=10&queue=420"}},
      {"api_get_matches_by_puuid",
       {{"region", "jp1"}, {"puuid", "p"}, {"start", 20}, {"count", 10}, {"queue", 0}},
       {"/v1/matches/by-puuid/JP1/p?start=20&count=10&queue=0"}},
      {"api_get_matches_by_puuid",
       {{"region", "jp1"}, {"puuid", "p"}, {"start", -10}, {"count", -1}, {"queue", -2147483648LL}},
       {"/v1/matches/by-puuid/JP1/p?start=-10&count=-1&queue=-2147483648"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " " + json::dump(c.args));
    sim->clear();
    s.call(c.cmd, c.args);
    EXPECT_EQ(riot_test::relay_targets(*sim), c.targets);
    for (const auto& req : sim->requests("riot_relay")) {
      EXPECT_EQ(req["method"], "GET");
      EXPECT_EQ(req["headers"].value("authorization", ""), "Bearer " + riot_test::relay_key);
      EXPECT_EQ(req.value("body", ""), "");
    }
  }
}

TEST(RelayCommands, ArgumentsThatEndTheCallBeforeAnythingIsSent) {
  Session s(riot_test::peer_settings(*sim));
  const std::string refused = ": an empty, \".\" or \"..\" path segment is refused";
  struct Case {
    const char* cmd;
    Json args;
    std::string error;  // the whole text, or its beginning when it ends in ": "
  };
  const Case cases[] = {
      {"api_get_riot_account_by_riot_id", {{"gameName", "Blue Heron"}},
       "invalid args `tagLine` for command `api_get_riot_account_by_riot_id`: command "
       "api_get_riot_account_by_riot_id missing required key tagLine"},
      {"api_get_summoner_by_riot_id", {{"region", nullptr}, {"gameName", "a"}, {"tagLine", "b"}},
       "invalid args `region` for command `api_get_summoner_by_riot_id`: "},
      {"api_get_match_ids_by_puuid", {{"region", "EUW1"}, {"puuid", "p"}, {"start", 0}, {"count", 10.5}},
       "invalid args `count` for command `api_get_match_ids_by_puuid`: "},
      {"api_get_match_ids_by_puuid", {{"region", "EUW1"}, {"puuid", "p"}, {"start", 0}, {"count", "10"}},
       "invalid args `count` for command `api_get_match_ids_by_puuid`: "},
      {"api_get_matches_by_puuid", {{"region", "EUW1"}, {"puuid", "p"}, {"start", 0}, {"count", 3000000000LL}},
       "invalid args `count` for command `api_get_matches_by_puuid`: "},
      {"api_get_matches_by_puuid", {{"region", "EUW1"}, {"puuid", "p"}, {"start", 0}, {"count", 1}, {"queue", "420"}},
       "invalid args `queue` for command `api_get_matches_by_puuid`: "},
      {"api_get_ranked_entries_by_puuid", {{"region", ""}, {"puuid", "p"}},
       "invalid args `region` for command `api_get_ranked_entries_by_puuid`" + refused},
      {"api_get_ranked_entries_by_puuid", {{"region", "EUW1"}, {"puuid", ".."}},
       "invalid args `puuid` for command `api_get_ranked_entries_by_puuid`" + refused},
      {"api_get_match_by_id", {{"region", "EUW1"}, {"matchId", "."}},
       "invalid args `matchId` for command `api_get_match_by_id`" + refused},
      {"api_get_riot_account_by_riot_id", {{"gameName", ""}, {"tagLine", "EUW"}},
       "invalid args `gameName` for command `api_get_riot_account_by_riot_id`" + refused},
      {"api_find_summoner", {{"gameName", "a"}, {"tagLine", ".."}},
       "invalid args `tagLine` for command `api_find_summoner`" + refused},
      // The region is refused before the account is looked up.
      {"api_get_summoner_by_riot_id", {{"region", ""}, {"gameName", "Blue Heron"}, {"tagLine", "EUW"}},
       "invalid args `region` for command `api_get_summoner_by_riot_id`" + refused},
      {"api_get_match_ids_by_puuid", {{"region", "."}, {"puuid", "p"}, {"start", 0}, {"count", 1}},
       "invalid args `region` for command `api_get_match_ids_by_puuid`" + refused},
  };
  sim->clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " " + json::dump(c.args));
    Reply r = s.call(c.cmd, c.args);
    ASSERT_FALSE(r.ok);
    if (c.error.size() >= 2 && c.error.substr(c.error.size() - 2) == ": ") {
      EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    } else {
      EXPECT_EQ(r.error, c.error);
    }
  }
  EXPECT_TRUE(riot_test::relay_targets(*sim).empty());
  EXPECT_TRUE(riot_test::settled_reports(*sim, s).empty());
}

TEST(RelayCommands, ReportsAndTheNotFoundTexts) {
  Session s(riot_test::peer_settings(*sim));
  const std::string grey = puuid_of("Grey Heron");
  struct Case {
    const char* what;
    const char* cmd;
    Json args;
    std::vector<Json> rules;
    std::string page;
    std::vector<Report> reports;
    std::vector<std::string> targets;
  };
  const Json nobody = {{"gameName", "Nobody Here"}, {"tagLine", "EUW"}};
  const Json nobody_euw1 = {{"region", "euw1"}, {"gameName", "Nobody Here"}, {"tagLine", "EUW"}};
  const Case cases[] = {
      {"unknown Riot ID", "api_get_riot_account_by_riot_id", nobody, {}, test::backend_text("playerNotFound"),
       {{"api_get_riot_account_by_riot_id", "riot account not found", {}}},
       {"/v1/account/by-riot-id/Nobody%20Here/EUW"}},
      {"unknown Riot ID, no summoner request", "api_get_summoner_by_riot_id", nobody_euw1, {},
       "Player Nobody Here#EUW not found", {{"api_get_summoner_by_riot_id", "summoner not found", {}}},
       {"/v1/account/by-riot-id/Nobody%20Here/EUW"}},
      {"an account without a summoner", "api_get_summoner_by_riot_id",
       {{"region", "euw1"}, {"gameName", "Grey Heron"}, {"tagLine", "EUW"}}, {},
       test::backend_text("summonerNotFoundOn"),
       {{"api_get_summoner_by_riot_id", "summoner not found", {}}},
       {"/v1/account/by-riot-id/Grey%20Heron/EUW", "/v1/summoner/by-puuid/EUW1/" + grey}},
      {"a 500 whose body says not found", "api_get_summoner_by_riot_id", nobody_euw1,
       {relay_rule({{"status", 500}, {"body", "user not found"}}, "/v1/account/")},
       "proxy error (500): user not found", {{"api_get_summoner_by_riot_id", "summoner not found", {}}},
       {"/v1/account/by-riot-id/Nobody%20Here/EUW"}},
      {"a 500 for the account lookup", "api_get_riot_account_by_riot_id", nobody,
       {relay_rule({{"status", 500}, {"body", "boom"}}, "/v1/account/")}, "proxy error (500): boom",
       {{"api_get_riot_account_by_riot_id", "proxy error (500)", {}}}, {"/v1/account/by-riot-id/Nobody%20Here/EUW"}},
      {"nobody anywhere", "api_find_summoner", nobody, {}, test::backend_text("summonerNotFoundAnyRegion"),
       {{"api_find_summoner", "Summoner not found on any region", {}}}, {"/v1/find/Nobody%20Here/EUW"}},
      {"an account found but no summoner anywhere", "api_find_summoner",
       {{"gameName", "Grey Heron"}, {"tagLine", "EUW"}}, {}, "Summoner not found on any region",
       {{"api_find_summoner", "Summoner not found on any region", {}}}, {"/v1/find/Grey%20Heron/EUW"}},
      {"429 on the account", "api_get_riot_account_by_riot_id", nobody,
       {relay_rule({{"status", 429}}, "/v1/account/")}, rate_limited,
       {{"api_get_riot_account_by_riot_id", rate_limited, {}}}, {"/v1/account/by-riot-id/Nobody%20Here/EUW"}},
      {"429 on the summoner", "api_get_summoner_by_riot_id",
       {{"region", "euw1"}, {"gameName", "Blue Heron"}, {"tagLine", "EUW"}},
       {relay_rule({{"status", 429}}, "/v1/summoner/")}, rate_limited,
       {{"api_get_summoner_by_riot_id", rate_limited, {}}},
       {"/v1/account/by-riot-id/Blue%20Heron/EUW", "/v1/summoner/by-puuid/EUW1/" + puuid_of("Blue Heron")}},
      {"429 on the search", "api_find_summoner", nobody, {relay_rule({{"status", 429}}, "/v1/find/")}, rate_limited,
       {{"api_find_summoner", rate_limited, {}}}, {"/v1/find/Nobody%20Here/EUW"}},
      {"a relay puuid that cannot stand in a path", "api_get_summoner_by_riot_id", nobody_euw1,
       {relay_rule({{"json", {{"puuid", ".."}, {"gameName", "Nobody Here"}, {"tagLine", "EUW"}}}}, "/v1/account/")},
       "decode: RiotAccount.puuid: an empty, \".\" or \"..\" path segment is refused",
       {{"api_get_summoner_by_riot_id", "decode: RiotAccount.puuid: an empty, \".\" or \"..\" path segment is refused",
         {}}},
       {"/v1/account/by-riot-id/Nobody%20Here/EUW"}},
      {"a match that is not there", "api_get_match_by_id", {{"region", "EUW1"}, {"matchId", "EUW1_1"}}, {},
       "not found", {{"api_get_match_by_id", "not found", {}}}, {"/v1/matches/EUW1/EUW1_1"}},
      {"a number among the match ids", "api_get_match_ids_by_puuid",
       {{"region", "EUW1"}, {"puuid", "p"}, {"start", 0}, {"count", 2}},
       {relay_rule({{"json", {"EUW1_1", 2}}}, "/v1/matches/")}, "decode: element 1: expected a string, found an integer",
       {{"api_get_match_ids_by_puuid", "decode: element 1: expected a string, found an integer", {}}},
       {"/v1/matches/ids/by-puuid/EUW1/p?start=0&count=2"}},
      {"an empty page is no failure", "api_get_matches_by_puuid",
       {{"region", "EUW1"}, {"puuid", "nobody"}, {"start", 0}, {"count", 10}}, {}, "", {},
       {"/v1/matches/by-puuid/EUW1/nobody?start=0&count=10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim->clear();
    for (const auto& rule : c.rules) sim->script(rule);
    Reply r = s.call(c.cmd, c.args);
    if (c.page.empty()) {
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(r.value, Json::array());
    } else {
      ASSERT_FALSE(r.ok);
      EXPECT_EQ(r.error, c.page);
    }
    EXPECT_EQ(riot_test::relay_targets(*sim), c.targets);
    EXPECT_EQ(riot_test::settled_reports(*sim, s), c.reports);
  }
}

TEST(RelayCommands, AnswersCarryTheRelaysSpelling) {
  Session s(riot_test::peer_settings(*sim));
  Reply profile = s.call("api_get_summoner_by_riot_id", {{"region", "euw1"}, {"gameName", "blue heron"}, {"tagLine", "euw"}});
  ASSERT_TRUE(profile.ok) << profile.error;
  EXPECT_EQ(json::dump(profile.value), R"({"puuid":")" + puuid_of("Blue Heron") +
                                           R"(","gameName":"Blue Heron","tagLine":"EUW","summonerLevel":187,)"
                                           R"("profileIconId":29})");
  Reply found = s.call("api_find_summoner", {{"gameName", "J\xC3\xB6hn D\xC3\xB8" "e"}, {"tagLine", "x16"}});
  ASSERT_TRUE(found.ok) << found.error;
  EXPECT_EQ(json::dump(found.value), R"({"puuid":")" + puuid_of("J\xC3\xB6hn D\xC3\xB8" "e") +
                                         "\",\"gameName\":\"J\xC3\xB6hn D\xC3\xB8" "e\",\"tagLine\":\"X16\","
                                         R"("summonerLevel":740,"profileIconId":4649,"region":"JP1"})");
  EXPECT_TRUE(riot_test::settled_reports(*sim, s).empty());
}

std::string real(const std::string& name) {
  std::ifstream in(std::string(QM_REAL_DATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class T>
Json decoded(const std::string& file) {
  auto v = riot::read_reply<T>(real(file));
  EXPECT_TRUE(v) << file;
  return v ? json::write_value(*v) : Json();
}

TEST(RelayCommands, RealSamplesThroughTheRelay) {
  Session s(riot_test::peer_settings(*sim));
  const std::string p6 = player6;
  struct Case {
    const char* cmd;
    Json args;
    Json expected;
  };
  const Case cases[] = {
      {"api_get_riot_account_by_riot_id", {{"gameName", "player 6"}, {"tagLine", "x03"}},
       decoded<riot::RiotAccount>("riot-account-v1_account_NA1_2021.json")},
      {"api_get_ranked_entries_by_puuid", {{"region", "na1"}, {"puuid", p6}},
       decoded<std::vector<riot::RankedEntry>>("riot-league-v4_entries-by-summoner_NA1_2021.json")},
      {"api_get_match_ids_by_puuid", {{"region", "na1"}, {"puuid", p6}, {"start", 0}, {"count", 20}},
       decoded<std::vector<std::string>>("riot-match-v5_ids-by-puuid_NA1_2021.json")},
      {"api_get_match_by_id", {{"region", "na1"}, {"matchId", "NA1_3891319810"}},
       decoded<riot::MatchDto>("riot-match-v5_NA1_3891319810_clash-700_11.9_duration-in-ms.json")},
      {"api_get_match_by_id", {{"region", "kr"}, {"matchId", "KR_8322458588"}},
       decoded<riot::MatchDto>("riot-match-v5_KR_8322458588_arena-1750_16.15.json")},
      {"api_get_match_by_id", {{"region", "euw1"}, {"matchId", "EUW1_6834713231"}},
       decoded<riot::MatchDto>("riot-match-v5_EUW1_6834713231_abort-unexpected-empty.json")},
      {"api_get_matches_by_puuid",
       {{"region", "jp1"}, {"puuid", puuid_of("J\xC3\xB6hn D\xC3\xB8" "e")}, {"start", 0}, {"count", 10}},
       Json::array({decoded<riot::MatchDto>("riot-match-v5_JP1_518347273_aram-450_15.13.json")})},
      {"api_get_matches_by_puuid",
       {{"region", "jp1"}, {"puuid", puuid_of("J\xC3\xB6hn D\xC3\xB8" "e")}, {"start", 0}, {"count", 10}, {"queue", 420}},
       Json::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + " " + json::dump(c.args));
    Reply r = s.call(c.cmd, c.args);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(json::dump(r.value), json::dump(c.expected));
  }
}

TEST(RelayCommands, WithoutTheRelaySettingsNothingIsSent) {
  sim->clear();
  std::vector<riot_test::Report> reports;
  {
    Json settings = riot_test::peer_settings(*sim, false);
    settings["ddragon_base_url"] = riot_test::version_marker_host(*sim);
    Session s(settings);
    const std::pair<const char*, Json> calls[] = {
        {"api_get_riot_account_by_riot_id", {{"gameName", "Blue Heron"}, {"tagLine", "EUW"}}},
        {"api_get_summoner_by_riot_id", {{"region", "EUW1"}, {"gameName", "Blue Heron"}, {"tagLine", "EUW"}}},
        {"api_find_summoner", {{"gameName", "Blue Heron"}, {"tagLine", "EUW"}}},
        {"api_get_ranked_entries_by_puuid", {{"region", "EUW1"}, {"puuid", "p"}}},
        {"api_get_match_ids_by_puuid", {{"region", "EUW1"}, {"puuid", "p"}, {"start", 0}, {"count", 1}}},
        {"api_get_match_by_id", {{"region", "EUW1"}, {"matchId", "m"}}},
        {"api_get_matches_by_puuid", {{"region", "EUW1"}, {"puuid", "p"}, {"start", 0}, {"count", 1}}},
    };
    for (const auto& [cmd, args] : calls) {
      Reply r = s.call(cmd, args);
      ASSERT_FALSE(r.ok) << cmd;
      EXPECT_EQ(r.error, player_service_not_configured) << cmd;
    }
    // No marker can pass the relay here: the game version's does not.
    reports = riot_test::settled_reports(*sim, s, riot_test::version_marker());
  }
  EXPECT_TRUE(riot_test::relay_targets(*sim).empty());
  EXPECT_TRUE(reports.empty());
}

// Riot IDs, puuids and the key, spelled so that each is found wherever it
// lands; the relay's bodies below quote them the way a real one might.
TEST(RelayCommands, ReportsHoldNoPlayerIdNorKey) {
  const std::string name = "Quillon Vayd", tag = "Q7X", puuid = "Zq9" + std::string(70, 'w') + "puuid";
  const std::string body = R"({"error":"no summoner for puuid )" + puuid + " (" + name + "#" + tag + R"x()"})x";
  Session s(riot_test::peer_settings(*sim));
  const Json id = {{"gameName", name}, {"tagLine", tag}};
  const Json region_id = {{"region", "euw1"}, {"gameName", name}, {"tagLine", tag}};
  const Json player = {{"region", "euw1"}, {"puuid", puuid}};
  const Json page = {{"region", "euw1"}, {"puuid", puuid}, {"start", 0}, {"count", 10}};
  const Json account = {{"puuid", puuid}, {"gameName", name}, {"tagLine", tag}};
  struct Case {
    const char* cmd;
    Json args;
    std::vector<Json> rules;
  };
  const std::vector<Case> cases = {
      {"api_get_riot_account_by_riot_id", id, {}},
      {"api_get_riot_account_by_riot_id", id, {relay_rule({{"status", 500}, {"body", body}}, "/v1/")}},
      {"api_get_riot_account_by_riot_id", id, {relay_rule({{"status", 200}, {"body", body}}, "/v1/")}},
      {"api_get_riot_account_by_riot_id", id, {relay_rule({{"status", 403}, {"body", body}}, "/v1/")}},
      {"api_get_summoner_by_riot_id", region_id, {}},
      {"api_get_summoner_by_riot_id", region_id, {relay_rule({{"json", account}}, "/v1/account/")}},
      {"api_get_summoner_by_riot_id", region_id,
       {relay_rule({{"json", account}}, "/v1/account/"), relay_rule({{"status", 503}, {"body", body}}, "/v1/summoner/")}},
      {"api_get_summoner_by_riot_id", region_id,
       {relay_rule({{"json", account}}, "/v1/account/"),
        relay_rule({{"json", {{"summonerLevel", name}, {"profileIconId", 1}}}}, "/v1/summoner/")}},
      {"api_find_summoner", id, {}},
      {"api_find_summoner", id, {relay_rule({{"status", 502}, {"body", body}}, "/v1/")}},
      {"api_find_summoner", id, {relay_rule({{"json", {{"puuid", puuid}, {"gameName", name}}}}, "/v1/")}},
      {"api_get_ranked_entries_by_puuid", player, {relay_rule({{"status", 400}, {"body", body}}, "/v1/")}},
      {"api_get_ranked_entries_by_puuid", player, {relay_rule({{"json", {account}}}, "/v1/")}},
      {"api_get_match_ids_by_puuid", page, {relay_rule({{"status", 404}, {"body", body}}, "/v1/")}},
      {"api_get_match_ids_by_puuid", page, {relay_rule({{"json", {{{"id", puuid}}}}}, "/v1/")}},
      {"api_get_match_by_id", {{"region", "euw1"}, {"matchId", puuid}}, {relay_rule({{"status", 418}, {"body", body}}, "/v1/")}},
      {"api_get_match_by_id", {{"region", "euw1"}, {"matchId", puuid}},
       {relay_rule({{"body", "{\"metadata\":{\"matchId\":\"" + puuid + "\"},\"" + name + "\":1"}}, "/v1/")}},
      {"api_get_matches_by_puuid", page, {relay_rule({{"status", 500}, {"body", body}, {"fault", "close_mid_body"}}, "/v1/")}},
      {"api_get_matches_by_puuid", page, {relay_rule({{"fault", "drop"}}, "/v1/")}},
      {"api_get_matches_by_puuid", page, {relay_rule({{"body", "[{\"" + puuid + "\":" + "}]"}}, "/v1/")}},
  };
  sim->clear();
  std::size_t failures = 0;
  for (const auto& c : cases) {
    // Each rule answers once, so the log (and the reports) can stay.
    for (Json rule : c.rules) {
      rule["times"] = 1;
      sim->script(rule);
    }
    Reply r = s.call(c.cmd, c.args);
    if (!r.ok) ++failures;
    EXPECT_FALSE(r.ok) << c.cmd << " " << json::dump(c.args);
  }
  auto got = riot_test::settled_reports(*sim, s);
  EXPECT_EQ(got.size(), failures);
  for (const auto& r : got) {
    const std::string all = json::dump(r.properties);
    // The relay's own words stay out too: the report scrubber would hide the
    // ids in them, but a body is no report's business.
    for (const std::string& secret : {name, std::string("Quillon"), std::string("Vayd"), tag, puuid, riot_test::relay_key,
                                      std::string("127.0.0.1"), std::string("no summoner for")}) {
      EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in " << all;
    }
  }
  const std::string console = s.console();
  EXPECT_EQ(console.find(riot_test::relay_key), std::string::npos);
}

}  // namespace
}  // namespace qm
