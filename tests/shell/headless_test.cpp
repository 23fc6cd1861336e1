// The stdio host as the acceptance checks drive it: a real process, one JSON
// line per request and per answer.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "json/json.hpp"
#include "support/process.hpp"
#include "support/wait.hpp"

namespace qm {
namespace {

using test::Child;
using test::TempDir;

struct Run {
  std::vector<std::string> out;  // every stdout line
  std::string err;
  int code = -1;
};

Run run_headless(const std::vector<std::string>& lines, std::map<std::string, std::string> env) {
  Child c({QM_HEADLESS_BIN}, std::move(env));
  for (const auto& l : lines) c.write_line(l);
  c.close_stdin();
  Run r;
  while (auto line = c.read_line(test::wait_limit)) r.out.push_back(*line);
  auto code = c.wait(test::wait_limit);
  r.code = code.value_or(-1);
  r.err = c.stderr_text();
  return r;
}

// The answer lines; event lines (the watcher's "lcu-status" on every pass)
// are left out.
std::vector<Json> answers(const Run& r) {
  std::vector<Json> out;
  for (const auto& l : r.out) {
    if (l.empty() || l[0] != '{') continue;
    auto line = *json::parse(l);
    if (!line.contains("event")) out.push_back(std::move(line));
  }
  return out;
}

TEST(Headless, DeclinesEveryNameThatIsNotExactlyACommand) {
  TempDir home;
  std::vector<std::string> names = {"Debug_set_channel", "debug_set_channel ", " debug_set_channel",
                                    "debug_set_chan", "dd", std::string(33, 'a'), ""};
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < names.size(); ++i) {
    Json req = {{"id", i}, {"cmd", names[i]}, {"args", Json::object()}};
    lines.push_back(json::dump(req));
  }
  auto r = run_headless(lines, {{"XDG_DATA_HOME", home.path().string()}});
  ASSERT_EQ(r.code, 0) << r.err;
  auto a = answers(r);
  ASSERT_EQ(a.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(a[i]["id"], i);
    EXPECT_EQ(a[i]["ok"], false);
    EXPECT_EQ(a[i]["error"], "Command " + names[i] + " not found");
  }
}

TEST(Headless, ArgumentErrorsAndAnswersInRequestOrder) {
  TempDir home;
  auto r = run_headless(
      {
          R"({"id":"a","cmd":"debug_set_channel","args":{}})",
          R"({"id":{"n":1},"cmd":"telemetry_set_enabled","args":{"enabled":"true"}})",
          R"({"id":3,"cmd":"debug_set_channel","args":{"channel":"lcu"}})",
          R"({"id":4,"cmd":"debug_set_channel","args":{"channel":"lcu","enabled":true,"extra":[1]}})",
          R"({"id":5,"cmd":"telemetry_set_install_id","args":{"id":null}})",
          R"({"id":6,"cmd":"telemetry_set_install_id"})",
          "not json",
          R"({"id":8})",
      },
      {{"XDG_DATA_HOME", home.path().string()}});
  ASSERT_EQ(r.code, 0) << r.err;
  auto a = answers(r);
  ASSERT_EQ(a.size(), 8u);
  const char* expected[] = {
      "invalid args `channel` for command `debug_set_channel`: command debug_set_channel missing required key channel",
      "invalid args `enabled` for command `telemetry_set_enabled`: expected a boolean, found a string",
      "invalid args `enabled` for command `debug_set_channel`: command debug_set_channel missing required key enabled",
      nullptr,
      "invalid args `id` for command `telemetry_set_install_id`: expected a string, found null",
      "invalid args `id` for command `telemetry_set_install_id`: command telemetry_set_install_id missing required key id",
      "malformed request: malformed JSON at line 1 column 2",
      "malformed request: `cmd` must be a string",
  };
  EXPECT_EQ(a[0]["id"], "a");
  EXPECT_EQ(a[1]["id"], Json({{"n", 1}}));
  EXPECT_EQ(a[6]["id"], nullptr);
  EXPECT_EQ(a[7]["id"], 8);
  for (std::size_t i = 0; i < 8; ++i) {
    if (expected[i]) {
      EXPECT_EQ(a[i]["ok"], false) << i;
      EXPECT_EQ(a[i]["error"], expected[i]) << i;
    } else {
      EXPECT_EQ(json::dump(a[i]), R"({"id":4,"ok":true,"value":null})");
    }
  }
  for (const auto& l : r.out) {
    if (l.empty() || l[0] != '{') {
      EXPECT_EQ(l.find('{'), std::string::npos) << l;
    }
  }
}

TEST(Headless, AsyncCommandsReadIntegersStrictlyAndAnswerEveryCall) {
  TempDir home;
  const char* ids[] = {"1.5", "1.0", "1e2", "4294967296", "-2147483649", "\"103\"", "103"};
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < std::size(ids); ++i) {
    lines.push_back("{\"id\":" + std::to_string(i) + ",\"cmd\":\"lcu_hover_champion\",\"args\":{\"championId\":" +
                    ids[i] + "}}");
  }
  // The same call twice at once: two answers.
  lines.push_back(R"({"id":"twin","cmd":"lcu_hover_champion","args":{"championId":103}})");
  lines.push_back(R"({"id":"twin","cmd":"lcu_hover_champion","args":{"championId":103}})");
  auto r = run_headless(lines, {{"XDG_DATA_HOME", home.path().string()}});
  ASSERT_EQ(r.code, 0) << r.err;
  auto a = answers(r);
  ASSERT_EQ(a.size(), lines.size());
  const std::string wrap = "invalid args `championId` for command `lcu_hover_champion`: ";
  std::map<std::string, std::string> by_id;
  int twins = 0;
  for (const auto& x : a) {
    if (x["id"] == "twin") {
      ++twins;
      EXPECT_EQ(x["error"].get<std::string>().find("invalid args"), std::string::npos);
      continue;
    }
    by_id[json::dump(x["id"])] = x.value("error", "");
  }
  EXPECT_EQ(twins, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(by_id[std::to_string(i)].rfind(wrap, 0), 0u) << ids[i];
  // 103 is taken; what happens next depends on whether a League client runs.
  EXPECT_EQ(by_id["6"].find("invalid args"), std::string::npos) << by_id["6"];
}

TEST(Headless, SetupSeedsTheCachedVersion) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    std::string line;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "DDragon version: not yet resolved (will fetch on first asset request)"},
      {"version", "15.12.1\n", "DDragon version (cached): 15.12.1"},
      {"empty", "", "DDragon version (cached): "},
      {"blanks", " \t\n ", "DDragon version (cached): "},
      {"not utf-8", "15.\xff\n", "DDragon version: not yet resolved (will fetch on first asset request)"},
  };
  for (const auto& c : cases) {
    TempDir home;
    auto cache = home.path() / "com.varnel.quillmere" / "dragon_cache";
    if (c.content) {
      std::filesystem::create_directories(cache);
      std::ofstream(cache / "version.txt", std::ios::binary) << *c.content;
    }
    auto r = run_headless({}, {{"XDG_DATA_HOME", home.path().string()}});
    EXPECT_EQ(r.code, 0) << c.name;
    ASSERT_FALSE(r.out.empty()) << c.name;
    EXPECT_EQ(r.out[0], c.line) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(cache)) << c.name;
  }
}

TEST(Headless, FatalStartsEndWithTheirMessage) {
  TempDir home;
  std::ofstream(home.path() / "file") << "x";
  std::ofstream(home.path() / "bad-settings.json") << R"({"relay_api_key":"SECRET-not-hex"})";
  std::ofstream(home.path() / "unknown-settings.json") << R"({"relay_key":"x"})";
  struct Case {
    std::map<std::string, std::string> env;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {{{"XDG_DATA_HOME", ""}, {"HOME", ""}}, 101, "failed to resolve app data dir"},
      {{{"XDG_DATA_HOME", (home.path() / "file").string()}}, 101, "failed to create dragon cache dir"},
      {{{"XDG_DATA_HOME", home.path().string()}, {"QUILLMERE_SETTINGS", (home.path() / "bad-settings.json").string()}},
       1,
       "settings: `relay_api_key` must be 64 lower-case hexadecimal digits"},
      {{{"XDG_DATA_HOME", home.path().string()},
        {"QUILLMERE_SETTINGS", (home.path() / "unknown-settings.json").string()}},
       1,
       "settings: unknown member `relay_key`"},
      {{{"XDG_DATA_HOME", home.path().string()}, {"QUILLMERE_SETTINGS", (home.path() / "missing.json").string()}},
       1,
       "settings: cannot read the file named by QUILLMERE_SETTINGS"},
  };
  for (const auto& c : cases) {
    auto r = run_headless({}, c.env);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("SECRET"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qm
