// The `dd_` commands as the page meets them: through the stdio host, against
// the simulated Data Dragon, CommunityDragon and queue list over real TLS.
#include <gtest/gtest.h>

#include "dragon_support.hpp"
#include "support/tls_server.hpp"

namespace qm {
namespace {

using test::error_of;
using test::Headless;
using test::ok;
using test::Peersim;
using test::read_file;
using test::Unwritable;
using test::write_file;

constexpr const char* versions_path = "/api/versions.json";
constexpr const char* flip_none = "DDragon version flipped: none -> 15.12.1";

class DdCommands : public testing::Test {
 protected:
  static void SetUpTestSuite() { sim = new Peersim(test::dragon_peers({"--peer", "analytics"})); }
  static void TearDownTestSuite() {
    delete sim;
    sim = nullptr;
  }
  void SetUp() override { sim->clear(); }

  std::size_t requests(std::string_view peer, std::string_view prefix = "/") {
    return test::count_requests(*sim, peer, prefix);
  }

  static Peersim* sim;
};
Peersim* DdCommands::sim = nullptr;

TEST_F(DdCommands, VersionCheckAndClear) {
  Headless h(*sim);
  const auto cache = h.cache_dir();

  Json v = h.call("dd_get_version");
  ASSERT_TRUE(ok(v)) << error_of(v);
  EXPECT_EQ(v["value"], "15.12.1");
  EXPECT_EQ(h.count_lines(flip_none), 1u);
  EXPECT_EQ(read_file(cache / "version.txt"), "15.12.1");

  // Same version: false, and no line.
  Json same = h.call("dd_check_update");
  ASSERT_TRUE(ok(same)) << error_of(same);
  EXPECT_EQ(same["value"], false);

  // A new version between calls: true, the versioned part emptied, no line.
  write_file(cache / "ddragon" / "versioned" / "items.json", "[]");
  write_file(cache / "cdragon" / "game-asset" / "x.png", "png");
  sim->script({{"peer", "ddragon"}, {"path", versions_path}, {"json", {"15.13.1", "15.12.1"}}});
  Json changed = h.call("dd_check_update");
  ASSERT_TRUE(ok(changed)) << error_of(changed);
  EXPECT_EQ(changed["value"], true);
  EXPECT_FALSE(std::filesystem::exists(cache / "ddragon" / "versioned"));
  EXPECT_TRUE(std::filesystem::exists(cache / "cdragon" / "game-asset" / "x.png"));
  EXPECT_EQ(read_file(cache / "version.txt"), "15.13.1");
  EXPECT_EQ(std::count_if(h.lines().begin(), h.lines().end(),
                          [](const std::string& l) { return l.rfind("DDragon version flipped", 0) == 0; }),
            1) << "the check printed no flip line";

  // The check confirmed the version: served from memory.
  const auto before = requests("ddragon", versions_path);
  EXPECT_EQ(h.call("dd_get_version")["value"], "15.13.1");
  EXPECT_EQ(requests("ddragon", versions_path), before);

  // Clear: the whole tree goes and the version is forgotten; the next call
  // resolves it again and flips from none.
  Json cleared = h.call("dd_clear_cache");
  ASSERT_TRUE(ok(cleared)) << error_of(cleared);
  EXPECT_EQ(cleared["value"], nullptr);
  EXPECT_TRUE(test::entries(cache).empty());
  EXPECT_EQ(h.call("dd_get_version")["value"], "15.13.1");
  EXPECT_EQ(h.count_lines("DDragon version flipped: none -> 15.13.1"), 1u);

  // A clear that cannot remove everything fails and keeps the version.
  write_file(cache / "cdragon" / "game-asset" / "x.png", "png");
  {
    Unwritable held(cache / "cdragon" / "game-asset");
    QM_SKIP_UNLESS_UNWRITABLE(held);
    Json failed = h.call("dd_clear_cache");
    ASSERT_FALSE(ok(failed));
    EXPECT_EQ(error_of(failed).rfind("Failed to clear cache: ", 0), 0u) << error_of(failed);
  }
  const auto after_failure = requests("ddragon", versions_path);
  EXPECT_EQ(h.call("dd_get_version")["value"], "15.13.1");
  EXPECT_EQ(requests("ddragon", versions_path), after_failure) << "the version stayed in memory";

  // Next start: the recorded version is seeded (the failed clear removed the
  // file, so it is written here), and a check right after start answers
  // false and confirms it without touching the disk.
  write_file(cache / "version.txt", "15.13.1\n");
  h.restart();
  Json check = h.call("dd_check_update");
  ASSERT_TRUE(ok(check)) << error_of(check);
  EXPECT_EQ(check["value"], false);
  ASSERT_FALSE(h.lines().empty());
  EXPECT_EQ(h.lines()[0], "DDragon version (cached): 15.13.1");
  const auto after_check = requests("ddragon", versions_path);
  EXPECT_EQ(h.call("dd_get_version")["value"], "15.13.1");
  EXPECT_EQ(requests("ddragon", versions_path), after_check);
  EXPECT_EQ(read_file(cache / "version.txt"), "15.13.1\n");
  EXPECT_EQ(h.stop(), 0);
}

TEST_F(DdCommands, ABurstAtStartMakesOneVersionsRequest) {
  test::TempDir home;
  write_file(home.path() / "com.varnel.quillmere" / "dragon_cache" / "version.txt", "15.12.1");
  Headless h(*sim, Json::object(), &home.path());
  sim->script({{"peer", "ddragon"}, {"path", versions_path}, {"delay_ms", 300}});
  std::vector<std::pair<std::string, Json>> burst;
  // Fifty version asks with an asset ask after every tenth. The assets are
  // few on purpose: each new link of a test run loads the whole system trust
  // store beside the test authority (tens of ms of the one libcurl thread),
  // and fifty at once can outlast the 10 s connect limit on a loaded machine.
  for (int i = 0; i < 50; ++i) {
    burst.emplace_back("dd_get_version", Json::object());
    if (i % 10 == 0) burst.emplace_back("dd_get_asset", Json{{"asset", {{"type", "ProfileIcon"}, {"icon_id", i}}}});
  }
  for (const auto& a : h.calls(burst)) ASSERT_TRUE(ok(a)) << error_of(a);
  EXPECT_EQ(requests("ddragon", versions_path), 1u);
  EXPECT_EQ(requests("ddragon", "/cdn/15.12.1/img/profileicon/"), 5u);
  ASSERT_FALSE(h.lines().empty());
  EXPECT_EQ(h.lines()[0], "DDragon version (cached): 15.12.1");
  for (const auto& l : h.lines()) EXPECT_EQ(l.rfind("DDragon version flipped", 0), std::string::npos) << l;
}

TEST_F(DdCommands, VersionFailuresAreAnsweredWithTheirTexts) {
  Headless h(*sim);
  struct Case {
    const char* name;
    Json rule;
    std::string error_start;
  };
  const Case cases[] = {
      {"404 with HTML", {{"status", 404}, {"body", "<html>Not Found</html>"}}, "Failed to parse DDragon versions: "},
      {"empty list", {{"json", Json::array()}}, "DDragon versions list was empty"},
      {"not a version", {{"json", {"lolpatch_7.20"}}}, "Failed to parse DDragon versions: the first entry is not a version"},
  };
  for (const auto& c : cases) {
    sim->clear();
    Json rule = c.rule;
    rule["peer"] = "ddragon";
    rule["path"] = versions_path;
    sim->script(rule);
    for (const char* cmd : {"dd_get_version", "dd_check_update"}) {
      Json a = h.call(cmd);
      ASSERT_FALSE(ok(a)) << c.name;
      EXPECT_EQ(error_of(a).rfind(c.error_start, 0), 0u) << c.name << " " << cmd << ": " << error_of(a);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(h.cache_dir() / "version.txt"));
}

TEST_F(DdCommands, FailuresAreReportedUnderTheCommandsOwnName) {
  Headless h(*sim, test::analytics_settings(*sim));
  h.call("telemetry_set_install_id", {{"id", "install-commands"}});
  const auto held_dir = h.cache_dir() / "cdragon" / "game-asset";
  write_file(held_dir / "x.png", "png");
  const Json failing_list = {{"peer", "ddragon"}, {"path", versions_path}, {"status", 503}, {"body", "<html></html>"}};
  struct Case {
    const char* cmd;
    Json rule;  // null: a folder of the cache cannot be emptied instead
    std::string error_start;
  };
  const Case cases[] = {
      {"dd_get_version", failing_list, "Failed to parse DDragon versions: "},
      {"dd_check_update", failing_list, "Failed to parse DDragon versions: "},
      {"dd_clear_cache", Json(), "Failed to clear cache: "},
  };
  for (const auto& c : cases) {
    sim->clear();
    std::optional<Unwritable> held;
    if (c.rule.is_null()) {
      held.emplace(held_dir);
      if (!held->works()) continue;
    } else {
      sim->script(c.rule);
    }
    Json a = h.call(c.cmd);
    held.reset();
    ASSERT_FALSE(ok(a)) << c.cmd;
    EXPECT_EQ(error_of(a).rfind(c.error_start, 0), 0u) << c.cmd << ": " << error_of(a);
    auto reported = test::settled_reports(*sim, h, c.cmd);
    ASSERT_EQ(reported.size(), 1u) << c.cmd;
    EXPECT_EQ(reported[0].message, error_of(a)) << c.cmd;
  }
}

TEST(DdCertificates, AnUnknownAuthorityOrAnotherHostNameIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> sim_args;
    bool trust_sim_ca;
  };
  const Case cases[] = {
      {"certificate from an authority nobody trusts", {}, false},
      {"certificate for another host name", {"--dragon-cert-name", "static.example.invalid"}, true},
  };
  test::TestCa other("Somebody Else's Root");
  for (const auto& c : cases) {
    Peersim sim(test::dragon_peers(c.sim_args));
    Json settings = Json::object();
    if (!c.trust_sim_ca) settings["extra_ca_certificate"] = other.cert_pem();
    Headless h(sim, settings);
    Json v = h.call("dd_get_version");
    ASSERT_FALSE(ok(v)) << c.name;
    EXPECT_EQ(error_of(v).rfind("Failed to fetch DDragon versions: ", 0), 0u) << c.name << ": " << error_of(v);
    EXPECT_EQ(error_of(v).find("127.0.0.1"), std::string::npos) << "no address in the text";
    EXPECT_TRUE(sim.requests("ddragon").empty()) << c.name << ": no request got through";
  }
}

}  // namespace
}  // namespace qm
