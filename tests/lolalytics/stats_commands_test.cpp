// The seven statistics commands through the whole program: quillmere-headless
// against the simulated statistics relay over real TLS, with the analytics
// relay catching the error reports.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <fstream>

#include "commands/lolalytics_scraper/lolalytics.hpp"
#include "json/json.hpp"
#include "support/backend_texts.hpp"
#include "support/peersim.hpp"
#include "support/process.hpp"
#include "support/wait.hpp"

namespace qm {
namespace {

using namespace std::chrono_literals;

const std::string relay_key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// One quillmere-headless with the settings given, answering one call at a time.
class Program {
 public:
  explicit Program(const Json& settings) {
    std::ofstream(dir_.path() / "settings.json") << json::dump(settings);
    child_ = std::make_unique<test::Child>(
        std::vector<std::string>{QM_HEADLESS_BIN},
        std::map<std::string, std::string>{{"QUILLMERE_SETTINGS", (dir_.path() / "settings.json").string()},
                                           {"XDG_DATA_HOME", dir_.path().string()}});
  }
  ~Program() { finish(); }

  // The answer line of one call: {"id", "ok", "value" | "error"}.
  Json call(const std::string& cmd, const Json& args) {
    const int id = ++last_id_;
    Json request = {{"id", id}, {"cmd", cmd}, {"args", args}};
    child_->write_line(json::dump(request));
    while (auto line = child_->read_line(test::wait_limit)) {
      transcript_ += *line + "\n";
      if (line->empty() || (*line)[0] != '{') continue;
      auto answer = json::parse(*line);
      if (answer && answer->value("id", Json()) == id) return std::move(answer).value();
    }
    ADD_FAILURE() << "no answer to " << json::dump(request);
    return Json::object();
  }

  // Everything the program wrote, on both streams.
  std::string finish() {
    if (child_) {
      child_->close_stdin();
      while (auto line = child_->read_line(test::wait_limit)) transcript_ += *line + "\n";
      EXPECT_EQ(child_->wait(test::wait_limit).value_or(-1), 0);
      transcript_ += child_->stderr_text();
      child_.reset();
    }
    return transcript_;
  }

 private:
  test::TempDir dir_;
  std::unique_ptr<test::Child> child_;
  int last_id_ = 0;
  std::string transcript_;
};

Json settings_for(const test::Peersim& sim, bool trust = true) {
  Json s = {{"stats_relay_base_url", sim.url("stats_relay")}, {"relay_api_key", relay_key}};
  if (trust) s["extra_ca_certificate"] = sim.ca_pem();
  return s;
}

std::string error_of(const Json& answer) {
  return answer.value("ok", true) ? "<ok: " + json::dump(answer.value("value", Json())) + ">"
                                  : answer.value("error", std::string("<no error>"));
}

// Requests the statistics relay received, the handshake counter's own left out.
Json relay_requests(const test::Peersim& sim) {
  Json out = Json::array();
  for (const auto& r : sim.requests("stats_relay")) {
    if (r["path"] != "/_peersim/handshakes") out.push_back(r);
  }
  return out;
}

// The "$exception" events the analytics relay has received from `program`,
// once a marker report made last has arrived: reports leave one by one in
// the order they were made, so every earlier one has arrived too. The
// marker (a champion the relay answers 599 for) is left out.
Json settled_reports(test::Peersim& sim, Program& program) {
  sim.script({{"peer", "stats_relay"}, {"path", "/champion/marker"}, {"status", 599}, {"times", 1}});
  const std::string marker = "Quillmere API /champion/marker \u2192 599";
  EXPECT_EQ(error_of(program.call("lolalytics_get_champion", {{"slug", "marker"}})).rfind(marker, 0), 0u);
  Json events = Json::array();
  const bool arrived = test::wait_until([&] {
    events = Json::array();
    for (const auto& r : sim.requests("analytics")) {
      auto body = json::parse(r.value("body", std::string()));
      if (body && body->value("event", std::string()) == "$exception") events.push_back(*body);
    }
    return !events.empty() &&
           events.back()["properties"]["$exception_list"][0].value("value", std::string()).rfind(marker, 0) == 0;
  });
  if (!arrived) {
    ADD_FAILURE() << "the marker report did not arrive";
    return events;
  }
  events.erase(events.size() - 1);
  return events;
}

class StatsCommands : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim = new test::Peersim({"--peer", "stats_relay", "--peer", "analytics", "--stats-relay-key", relay_key});
  }
  static void TearDownTestSuite() {
    delete sim;
    sim = nullptr;
  }
  void SetUp() override { sim->clear(); }

  static test::Peersim* sim;
};
test::Peersim* StatsCommands::sim = nullptr;

TEST_F(StatsCommands, EveryCommandAsksForItsPathAndQuery) {
  struct Case {
    const char* cmd;
    const char* args;
    const char* target;
  };
  const Case cases[] = {
      {"lolalytics_get_tierlist", R"({})", "/tierlist"},
      {"lolalytics_get_tierlist", R"({"tier":"gold","lane":"middle"})", "/tierlist?tier=gold&lane=middle"},
      {"lolalytics_get_tierlist", R"({"tier":null,"region":"","lane":"top lane"})", "/tierlist?region=&lane=top%20lane"},
      {"lolalytics_get_tierlist", R"({"tier":"a&b=c/d","region":"\u00e9","lane":"#x?"})",
       "/tierlist?tier=a%26b%3Dc%2Fd&region=%C3%A9&lane=%23x%3F"},
      {"lolalytics_list_champions", R"({})", "/champions"},
      {"lolalytics_list_champions", R"({"tier":"gold","slug":"ahri"})", "/champions"},
      {"lolalytics_get_champion", R"({"slug":"ahri"})", "/champion/ahri"},
      {"lolalytics_get_champion", R"({"slug":"ahri","queue":"ranked"})", "/champion/ahri?queue=ranked"},
      {"lolalytics_get_champion", R"({"slug":"ahri","queue":null,"tier":"emerald_plus","region":"euw","lane":null})",
       "/champion/ahri?tier=emerald_plus&region=euw"},
      {"lolalytics_get_champion", R"({"lane":"middle","region":"kr","tier":"","queue":"aram","slug":"ahri"})",
       "/champion/ahri?queue=aram&tier=&region=kr&lane=middle"},
      {"lolalytics_get_champion_build", R"({"slug":"ahri"})", "/champion/ahri/build"},
      {"lolalytics_get_champion_build", R"({"slug":"a/b c","tier":"gold","lane":"middle"})",
       "/champion/a%2Fb%20c/build?tier=gold&lane=middle"},
      {"lolalytics_get_champion_build", R"({"slug":"...","region":""})", "/champion/.../build?region="},
      {"lolalytics_get_champion_counters", R"({"slug":"ahri","region":"kr","lane":""})",
       "/champion/ahri/counters?region=kr&lane="},
      {"lolalytics_get_champion_counters", R"({"slug":"Kai'Sa","tier":null,"region":null,"lane":null})",
       "/champion/Kai%27Sa/counters"},
      {"lolalytics_get_opponent_build",
       R"({"request":{"slug":"ahri","opponent":"yasuo","tier":"emerald_plus","region":"all","lane":"middle","opponentLane":"middle","patch":"15.12"}})",
       "/champion/ahri/vs/yasuo/build?tier=emerald_plus&region=all&lane=middle&vslane=middle&patch=15.12"},
      {"lolalytics_get_opponent_build",
       R"({"request":["ahri","lee sin","","","top","jungle",""]})",
       "/champion/ahri/vs/lee%20sin/build?tier=&region=&lane=top&vslane=jungle&patch="},
      {"lolalytics_get_champion_synergy",
       R"({"request":{"patch":"15.12","lane":"middle","region":"euw","tier":"gold","slug":"ahri","Slug":"x","n":1}})",
       "/champion/ahri/synergy?tier=gold&region=euw&lane=middle&patch=15.12"},
      {"lolalytics_get_champion_synergy", R"({"request":["ahri","","","",""]})",
       "/champion/ahri/synergy?tier=&region=&lane=&patch="},
  };
  Program program(settings_for(*sim));
  for (const auto& c : cases) {
    sim->clear();
    (void)program.call(c.cmd, *json::parse(c.args));
    auto seen = relay_requests(*sim);
    ASSERT_EQ(seen.size(), 1u) << c.cmd << " " << c.args;
    EXPECT_EQ(seen[0]["method"], "GET");
    EXPECT_EQ(seen[0]["path"], c.target) << c.cmd << " " << c.args;
    // Repeated headers arrive joined with ", ": one exact value means one header.
    EXPECT_EQ(seen[0]["headers"].value("x-api-key", std::string()), relay_key);
    EXPECT_FALSE(seen[0]["headers"].contains("authorization"));
    EXPECT_EQ(seen[0]["body"], "");
  }
  EXPECT_EQ(program.finish().find(relay_key), std::string::npos);
}

TEST_F(StatsCommands, AnswersTheRelayJsonAsItCame) {
  Program program(settings_for(*sim));
  auto champions = program.call("lolalytics_list_champions", Json::object());
  ASSERT_TRUE(champions["ok"]) << error_of(champions);
  ASSERT_TRUE(champions["value"].is_array());
  EXPECT_EQ(champions["value"][0], Json({{"id", 103}, {"name", "Ahri"}, {"slug", "ahri"}}));

  auto page = program.call("lolalytics_get_champion", {{"slug", "ahri"}, {"lane", "middle"}});
  ASSERT_TRUE(page["ok"]) << error_of(page);
  EXPECT_EQ(page["value"]["champion"]["id"], 103);
  EXPECT_TRUE(page["value"]["stats"].contains("winRate"));

  struct Case {
    const char* body;
    const char* value;  // compact JSON, in the relay's member order
  };
  const Case cases[] = {
      {R"({"z":1,"a":{"y":[3,1,2],"b":null},"m":"x"})", R"({"z":1,"a":{"y":[3,1,2],"b":null},"m":"x"})"},
      {"[1,\"two\",{\"3\":false}]", "[1,\"two\",{\"3\":false}]"},
      {"42", "42"},
      {"\"just text\"", "\"just text\""},
      {"null", "null"},
      {" \r\n\t{\"a\":-12345678901234}\n \r\n", R"({"a":-12345678901234})"},
  };
  for (const auto& c : cases) {
    sim->script({{"peer", "stats_relay"}, {"path", "/tierlist"}, {"body", c.body}, {"times", 1}});
    auto a = program.call("lolalytics_get_tierlist", Json::object());
    ASSERT_TRUE(a["ok"]) << c.body << ": " << error_of(a);
    EXPECT_EQ(json::dump(a["value"]), c.value);
  }
}

TEST_F(StatsCommands, StatusesAndBodiesWithOneReportPerFailure) {
  Json settings = settings_for(*sim);
  settings["analytics_host"] = sim->url("analytics");
  settings["analytics_project_key"] = "phc_test";
  Program program(settings);
  ASSERT_TRUE(program.call("telemetry_set_install_id", {{"id", "install-1"}})["ok"]);

  std::string e_300, e_200, e_201;
  for (int i = 0; i < 300; ++i) e_300 += "\xC3\xA9";
  for (int i = 0; i < 200; ++i) e_200 += "\xC3\xA9";
  e_201 = e_200 + "x";
  std::string words_180;  // words, so that the report's id scrubber leaves them
  for (int i = 0; i < 90; ++i) words_180 += "x ";

  struct Case {
    const char* name;
    Json rule;  // scripted answer for the command's path (none: the relay's own)
    const char* cmd;
    Json args;
    std::optional<std::string> error;  // nothing: success
    Json value = nullptr;
  };
  const std::vector<Case> cases = {
      // A 1xx head is only interim; the relay then closes, so no answer arrives.
      {"199", {{"status", 199}, {"headers", {{"Connection", "close"}}}}, "lolalytics_list_champions", Json::object(),
       curl_easy_strerror(CURLE_GOT_NOTHING)},
      {"200", {{"status", 200}, {"json", {{"ok", 1}}}}, "lolalytics_list_champions", Json::object(), std::nullopt,
       {{"ok", 1}}},
      {"204", {{"status", 204}}, "lolalytics_list_champions", Json::object(),
       "decode: malformed JSON at line 1 column 1"},
      {"200 empty", {{"status", 200}, {"body", ""}}, "lolalytics_list_champions", Json::object(),
       "decode: malformed JSON at line 1 column 1"},
      {"299", {{"status", 299}, {"body", "[1]"}}, "lolalytics_list_champions", Json::object(), std::nullopt,
       Json::array({1})},
      {"300", {{"status", 300}, {"body", "choose"}}, "lolalytics_get_tierlist", {{"tier", "gold"}},
       "Quillmere API /tierlist?tier=gold \u2192 300: choose"},
      {"404 from the relay", nullptr, "lolalytics_get_champion_build", {{"slug", "xyz"}},
       test::backend_text("statsRelay")},
      {"500, 300 characters", {{"status", 500}, {"body", e_300}}, "lolalytics_get_champion_counters",
       {{"slug", "ahri"}}, "Quillmere API /champion/ahri/counters \u2192 500: " + e_200},
      {"500, 200 characters", {{"status", 500}, {"body", e_200}}, "lolalytics_get_champion_counters",
       {{"slug", "ahri"}}, "Quillmere API /champion/ahri/counters \u2192 500: " + e_200},
      {"500, 201 characters", {{"status", 500}, {"body", e_201}}, "lolalytics_get_champion_counters",
       {{"slug", "ahri"}}, "Quillmere API /champion/ahri/counters \u2192 500: " + e_200},
      // ["a<ff>b"] and an error body with a cut sequence: U+FFFD in their place.
      {"invalid UTF-8", {{"status", 200}, {"body_base64", "WyJh/2IiXQ=="}}, "lolalytics_get_champion",
       {{"slug", "ahri"}}, std::nullopt, Json::array({"a\xEF\xBF\xBD" "b"})},
      {"invalid UTF-8 error body", {{"status", 502}, {"body_base64", "YmFk/w=="}}, "lolalytics_get_champion",
       {{"slug", "ahri"}}, "Quillmere API /champion/ahri \u2192 502: bad\xEF\xBF\xBD"},
      {"trailing text", {{"status", 200}, {"body", "{\"a\":1} x"}}, "lolalytics_get_tierlist", Json::object(),
       "decode: malformed JSON at line 1 column 9"},
      {"nested too deep", {{"status", 200}, {"body", std::string(100000, '[')}}, "lolalytics_get_tierlist",
       Json::object(), "decode: JSON nested deeper than 128 levels"},
      {"unreadable error body", {{"status", 500}, {"body", "broken half way"}, {"fault", "close_mid_body"}},
       "lolalytics_get_champion_synergy",
       {{"request", {{"slug", "ahri"}, {"tier", ""}, {"region", ""}, {"lane", ""}, {"patch", ""}}}},
       curl_easy_strerror(CURLE_PARTIAL_FILE)},
      {"unreadable body", {{"status", 200}, {"json", {{"long", std::string(100, 'x')}}}, {"fault", "close_mid_body"}},
       "lolalytics_get_opponent_build",
       {{"request", Json::array({"ahri", "yasuo", "", "", "", "", ""})}}, curl_easy_strerror(CURLE_PARTIAL_FILE)},
      {"dropped", {{"fault", "drop"}}, "lolalytics_list_champions", Json::object(),
       curl_easy_strerror(CURLE_GOT_NOTHING)},
      {"key echoed", {{"status", 401}, {"body", "bad key " + relay_key + "!"}}, "lolalytics_list_champions",
       Json::object(), "Quillmere API /champions \u2192 401: bad key <redacted>!"},
      // A key that the 200-character cut would split is still found whole.
      {"key echoed across the cut", {{"status", 403}, {"body", words_180 + relay_key}}, "lolalytics_list_champions",
       Json::object(), "Quillmere API /champions \u2192 403: " + words_180 + "<redacted>"},
  };
  const std::map<std::string, std::string> paths = {
      {"lolalytics_list_champions", "/champions"},
      {"lolalytics_get_tierlist", "/tierlist"},
      {"lolalytics_get_champion", "/champion/ahri"},
      {"lolalytics_get_champion_counters", "/champion/ahri/counters"},
      {"lolalytics_get_champion_synergy", "/champion/ahri/synergy"},
      {"lolalytics_get_opponent_build", "/champion/ahri/vs/yasuo/build"},
  };

  // Argument errors first: none of them may reach the relay or a report.
  struct ArgCase {
    const char* cmd;
    const char* args;
    const char* error;
  };
  const ArgCase arg_cases[] = {
      {"lolalytics_get_champion", "{}",
       "invalid args `slug` for command `lolalytics_get_champion`: command lolalytics_get_champion missing required key slug"},
      {"lolalytics_get_champion", R"({"slug":null})",
       "invalid args `slug` for command `lolalytics_get_champion`: expected a string, found null"},
      {"lolalytics_get_champion", R"({"slug":"ahri","region":7})",
       "invalid args `region` for command `lolalytics_get_champion`: expected a string, found an integer"},
      {"lolalytics_get_tierlist", R"({"lane":false})",
       "invalid args `lane` for command `lolalytics_get_tierlist`: expected a string, found a boolean"},
      {"lolalytics_get_champion_build", R"({"slug":".."})",
       "invalid args `slug` for command `lolalytics_get_champion_build`: expected a path segment, found an empty text, "
       "\".\" or \"..\""},
      {"lolalytics_get_champion_counters", R"({"slug":"","tier":"gold"})",
       "invalid args `slug` for command `lolalytics_get_champion_counters`: expected a path segment, found an empty "
       "text, \".\" or \"..\""},
      {"lolalytics_get_opponent_build", "{}",
       "invalid args `request` for command `lolalytics_get_opponent_build`: command lolalytics_get_opponent_build "
       "missing required key request"},
      {"lolalytics_get_opponent_build", R"({"request":"ahri"})",
       "invalid args `request` for command `lolalytics_get_opponent_build`: OpponentBuildRequest: expected struct "
       "OpponentBuildRequest, found a string"},
      {"lolalytics_get_opponent_build", R"({"request":null})",
       "invalid args `request` for command `lolalytics_get_opponent_build`: OpponentBuildRequest: expected struct "
       "OpponentBuildRequest, found null"},
      {"lolalytics_get_opponent_build",
       R"({"request":{"slug":"ahri","opponent":".","tier":"","region":"","lane":"","opponentLane":"","patch":""}})",
       "invalid args `request` for command `lolalytics_get_opponent_build`: OpponentBuildRequest.opponent: expected a "
       "path segment, found an empty text, \".\" or \"..\""},
      {"lolalytics_get_champion_synergy", R"({"request":["ahri","","","",""],"x":1,"request2":null})", nullptr},
      {"lolalytics_get_champion_synergy", R"({"request":["ahri","","",""]})",
       "invalid args `request` for command `lolalytics_get_champion_synergy`: ChampionSynergyRequest: array form has "
       "4 elements, expected struct ChampionSynergyRequest with 5 elements"},
  };
  for (const auto& c : arg_cases) {
    if (!c.error) continue;
    auto a = program.call(c.cmd, *json::parse(c.args));
    EXPECT_EQ(error_of(a), c.error) << c.cmd << " " << c.args;
  }
  EXPECT_EQ(relay_requests(*sim).size(), 0u);

  std::vector<std::pair<std::string, std::string>> expected_reports;
  for (const auto& c : cases) {
    // The log is not cleared here: it holds the reports as well.
    const auto before = relay_requests(*sim).size();
    if (!c.rule.is_null()) {
      Json rule = c.rule;
      rule["peer"] = "stats_relay";
      rule["path"] = paths.at(c.cmd);
      rule["times"] = 1;
      sim->script(rule);
    }
    auto a = program.call(c.cmd, c.args);
    if (c.error) {
      EXPECT_EQ(error_of(a), *c.error) << c.name;
      expected_reports.emplace_back(c.cmd, *c.error);
    } else {
      ASSERT_TRUE(a["ok"]) << c.name << ": " << error_of(a);
      EXPECT_EQ(a["value"], c.value) << c.name;
    }
    EXPECT_EQ(relay_requests(*sim).size(), before + 1) << c.name;
  }

  auto seen = settled_reports(*sim, program);
  ASSERT_EQ(seen.size(), expected_reports.size());
  // The worker sends in queue order, which is the order of the calls.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const auto& props = seen[i]["properties"];
    EXPECT_EQ(props["scope"], expected_reports[i].first) << i;
    EXPECT_EQ(props["$exception_list"][0]["type"], expected_reports[i].first) << i;
    EXPECT_EQ(props["$exception_list"][0]["value"], expected_reports[i].second) << i;
  }
  for (const auto& r : sim->requests("analytics")) {
    EXPECT_EQ(r.value("body", std::string()).find(relay_key), std::string::npos);
  }
  EXPECT_EQ(program.finish().find(relay_key), std::string::npos);
}

TEST_F(StatsCommands, TheKeyNeverFollowsARedirectToAnotherOrigin) {
  Program program(settings_for(*sim));
  const std::string relay_port = std::to_string(sim->port("stats_relay"));
  struct Case {
    const char* name;
    std::string location;
    std::optional<std::string> error;  // nothing: followed and answered
    std::vector<std::string> relay_targets;
  };
  const Case cases[] = {
      {"same origin", "/tierlist?lane=top", std::nullopt, {"/champions", "/tierlist?lane=top"}},
      {"same origin, absolute", sim->url("stats_relay") + "/tierlist", std::nullopt, {"/champions", "/tierlist"}},
      {"another host name", "https://localhost:" + relay_port + "/tierlist",
       "Quillmere API /champions \u2192 302: moved", {"/champions"}},
      {"another port", sim->url("analytics") + "/stolen", "Quillmere API /champions \u2192 302: moved",
       {"/champions"}},
      {"plain http", "http://127.0.0.1:" + relay_port + "/tierlist", "Quillmere API /champions \u2192 302: moved",
       {"/champions"}},
  };
  for (const auto& c : cases) {
    sim->clear();
    sim->script({{"peer", "stats_relay"},
                 {"path", "/champions"},
                 {"times", 1},
                 {"status", 302},
                 {"headers", {{"Location", c.location}}},
                 {"body", "moved"}});
    auto a = program.call("lolalytics_list_champions", Json::object());
    if (c.error) {
      EXPECT_EQ(error_of(a), *c.error) << c.name;
    } else {
      EXPECT_TRUE(a["ok"]) << c.name << ": " << error_of(a);
    }
    std::vector<std::string> targets;
    for (const auto& r : relay_requests(*sim)) {
      targets.push_back(r["path"]);
      EXPECT_EQ(r["headers"].value("x-api-key", std::string()), relay_key) << c.name;
    }
    EXPECT_EQ(targets, c.relay_targets) << c.name;
    EXPECT_EQ(sim->requests("analytics").size(), 0u) << c.name;
  }
}

TEST_F(StatsCommands, AnUntrustedCertificateFails) {
  Program program(settings_for(*sim, false));
  auto a = program.call("lolalytics_get_champion", {{"slug", "ahri"}});
  EXPECT_EQ(error_of(a), curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION));
  EXPECT_EQ(relay_requests(*sim).size(), 0u);
  EXPECT_EQ(program.finish().find(relay_key), std::string::npos);
}

TEST_F(StatsCommands, WithoutTheRelaySettingsNothingIsSent) {
  const Json settings[] = {
      Json::object(),
      {{"relay_api_key", relay_key}},
      {{"stats_relay_base_url", sim->url("stats_relay")}},
  };
  const std::pair<const char*, const char*> calls[] = {
      {"lolalytics_get_tierlist", "{}"},
      {"lolalytics_list_champions", "{}"},
      {"lolalytics_get_champion", R"({"slug":"ahri"})"},
      {"lolalytics_get_champion_build", R"({"slug":"ahri"})"},
      {"lolalytics_get_champion_counters", R"({"slug":"ahri"})"},
      {"lolalytics_get_opponent_build", R"({"request":["ahri","yasuo","","","","",""]})"},
      {"lolalytics_get_champion_synergy", R"({"request":["ahri","","","",""]})"},
  };
  for (const auto& s : settings) {
    Json with_ca = s;
    with_ca["extra_ca_certificate"] = sim->ca_pem();
    Program program(with_ca);
    for (const auto& [cmd, args] : calls) {
      EXPECT_EQ(error_of(program.call(cmd, *json::parse(args))), stats_not_configured) << cmd;
    }
    // Argument errors still come first.
    EXPECT_EQ(error_of(program.call("lolalytics_get_champion", Json::object())),
              "invalid args `slug` for command `lolalytics_get_champion`: command lolalytics_get_champion missing "
              "required key slug");
  }
  EXPECT_EQ(relay_requests(*sim).size(), 0u);
}

}  // namespace
}  // namespace qm
