// The platform id: the region table, and the command with both fall-backs
// against the simulated client, with its console line and reports.
#include <gtest/gtest.h>

#include "commands/lcu/lcu_internal.hpp"
#include "lcu/lcu_support.hpp"
#include "settings/settings.hpp"
#include "support/test_app.hpp"
#include "support/wait.hpp"
#include "telemetry/telemetry.hpp"

namespace qm {
namespace {

using namespace std::chrono_literals;

TEST(PlatformId, RegionTable) {
  struct Case {
    const char* region;
    const char* platform;  // nullptr: unmapped
  };
  const Case cases[] = {
      {"EUW", "EUW1"},  {"euw", "EUW1"}, {"EUNE", "EUN1"}, {"EUN", "EUN1"}, {"NA", "NA1"},   {"BR", "BR1"},
      {"LAN", "LA1"},   {"LAS", "LA2"},  {"OCE", "OC1"},   {"OC", "OC1"},   {"TR", "TR1"},   {"RU", "RU"},
      {"JP", "JP1"},    {"KR", "KR"},    {"kr", "KR"},     {"PH", "PH2"},   {"SG", "SG2"},   {"TH", "TH2"},
      {"TW", "TW2"},    {"VN", "VN2"},   {"MENA", "ME1"},  {"ME", "ME1"},   {"Me", "ME1"},
      // Full case mapping: a long s upper-cases to S.
      {"la\xC5\xBF", "LA2"},
      {"PBE", nullptr}, {"", nullptr},   {" EUW", nullptr}, {"EUW ", nullptr}, {"EUW1", nullptr},
      {"E\xC3\x9CW", nullptr},
  };
  for (const auto& c : cases) {
    auto got = region_to_platform_id(c.region);
    if (c.platform) {
      EXPECT_EQ(got, std::optional<std::string>(c.platform)) << c.region;
    } else {
      EXPECT_EQ(got, std::nullopt) << c.region;
    }
  }
}

struct World {
  test::CliRoot root;
  test::LcuPeer peer{root, {"--peer", "analytics"}};
};
World* world = nullptr;

class Environment : public testing::Environment {
 public:
  void SetUp() override {
    world = new World();
    Settings s = default_settings();
    s.lcu_root_certificate = world->root.pem();
    s.extra_ca_certificate = world->peer.sim().ca_pem();
    install_settings(s);
    init_telemetry("phc_test_project", world->peer.sim().url("analytics"));
    set_install_id("lcu-platform-test");
  }
  // The temporary roots and the simulated peers go with the world.
  void TearDown() override {
    delete world;
    world = nullptr;
  }
};
const auto* const environment = testing::AddGlobalTestEnvironment(new Environment);

// The exception reports received so far: (scope, message).
std::vector<std::pair<std::string, std::string>> reports() {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& r : world->peer.sim().requests("analytics")) {
    auto body = json::parse(r.value("body", ""));
    if (!body) continue;
    Json props = body->value("properties", Json::object());
    Json list = props.value("$exception_list", Json::array());
    if (!list.empty()) out.emplace_back(props.value("scope", ""), list[0].value("value", ""));
  }
  return out;
}

TEST(PlatformId, TheCommandAndItsFallBacks) {
  const std::string region_path = "/riotclient/region-locale";
  const std::string platform_path = "/lol-platform-config/v1/namespaces/LoginDataPacket/platformId";
  auto rule = [](const std::string& path, Json answer) {
    answer["peer"] = "lcu";
    answer["path"] = path;
    return answer;
  };
  struct Case {
    const char* label;
    std::vector<Json> rules;
    bool connected;
    Result<std::string> expected;
    std::vector<std::string> paths;  // requested, in order
    std::string line;                // on standard error, "" for none
    std::vector<std::pair<std::string, std::string>> reports;
  };
  const std::string unmapped = "region-locale returned unmapped region 'PBE'";
  const std::string not_a_string = json::read_text<std::string>("{}").error();
  const Case cases[] = {
      {"a lower-case region needs no fall-back",
       {rule(region_path, {{"json", {{"locale", "de_DE"}, {"region", "euw"}}}})},
       true, std::string("EUW1"), {region_path}, "", {}},
      {"an unmapped region: line, report, fall-back",
       {rule(region_path, {{"json", {{"region", "PBE"}}}}), rule(platform_path, {{"json", "PBE1"}})}, true,
       std::string("PBE1"), {region_path, platform_path}, "[lcu] " + unmapped + "\n", {{"lcu", unmapped}}},
      {"an empty region is unmapped",
       {rule(region_path, {{"json", {{"region", ""}}}}), rule(platform_path, {{"json", "NA1"}})}, true,
       std::string("NA1"), {region_path, platform_path}, "[lcu] region-locale returned unmapped region ''\n",
       {{"lcu", "region-locale returned unmapped region ''"}}},
      {"a region with blanks is unmapped",
       {rule(region_path, {{"json", {{"region", " EUW "}}}}), rule(platform_path, {{"json", "EUW1"}})}, true,
       std::string("EUW1"), {region_path, platform_path}, "[lcu] region-locale returned unmapped region ' EUW '\n",
       {{"lcu", "region-locale returned unmapped region ' EUW '"}}},
      {"no region member: silent fall-back, answered as sent",
       {rule(region_path, {{"json", {{"locale", "en_US"}}}}), rule(platform_path, {{"json", "euw1"}})}, true,
       std::string("euw1"), {region_path, platform_path}, "", {}},
      {"a number as region", {rule(region_path, {{"json", {{"region", 7}}}}), rule(platform_path, {{"json", ""}})},
       true, std::string(""), {region_path, platform_path}, "", {}},
      {"the region given twice",
       {rule(region_path, {{"body", R"({"region":"EUW","region":"NA"})"}}), rule(platform_path, {{"json", "TR1"}})},
       true, std::string("TR1"), {region_path, platform_path}, "", {}},
      {"a region reply that is not JSON",
       {rule(region_path, {{"fault", "malformed_json"}}), rule(platform_path, {{"json", "BR1"}})}, true,
       std::string("BR1"), {region_path, platform_path}, "", {}},
      {"both requests fail: the fall-back's error",
       {rule(region_path, {{"status", 503}}), rule(platform_path, {{"status", 404}})}, true,
       err("LCU GET " + platform_path + " \u2192 404 Not Found"), {region_path, platform_path}, "",
       {{"lcu_get_platform_id", "LCU GET " + platform_path + " \u2192 404 Not Found"}}},
      {"a fall-back that is not a JSON string",
       {rule(region_path, {{"status", 500}}), rule(platform_path, {{"json", {{"id", "EUW1"}}}})}, true,
       err(not_a_string), {region_path, platform_path}, "", {{"lcu_get_platform_id", not_a_string}}},
      {"not connected", {}, false, err("LCU not connected"), {}, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    world->peer.sim().clear();
    for (const auto& r : c.rules) world->peer.sim().script(r);
    auto state = std::make_shared<LcuState>(world->root.pem());
    if (c.connected) state->update(world->peer.credentials());

    testing::internal::CaptureStderr();
    auto got = test::run_task(lcu_get_platform_id(state));
    const std::string err_text = testing::internal::GetCapturedStderr();

    ASSERT_EQ(got.ok(), c.expected.ok()) << (got ? json::dump(*got) : got.error());
    if (got) {
      EXPECT_EQ(*got, Json(*c.expected));
    } else {
      EXPECT_EQ(got.error(), c.expected.error());
    }
    std::vector<std::string> paths;
    for (auto& r : world->peer.requests()) paths.push_back(r["path"].get<std::string>());
    EXPECT_EQ(paths, c.paths);
    EXPECT_EQ(err_text, c.line);

    // Reports leave one by one in the order they were made: once a marker
    // made last has arrived, every report of the case has too.
    const std::pair<std::string, std::string> marker{"marker", std::string("after ") + c.label};
    report_error(marker.first, marker.second);
    std::vector<std::pair<std::string, std::string>> seen;
    ASSERT_TRUE(test::wait_until([&] {
      seen = reports();
      return !seen.empty() && seen.back() == marker;
    })) << "the marker report did not arrive";
    seen.pop_back();
    EXPECT_EQ(seen, c.reports);
  }
}

}  // namespace
}  // namespace qm
