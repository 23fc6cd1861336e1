// The game version against the simulated Data Dragon over real TLS: the hour
// in memory (on an injected clock), one request for a burst, the flip, and
// memory left alone by every failure.
#include "commands/dragon/version.hpp"

#include <gtest/gtest.h>

#include "dragon_support.hpp"
#include "support/backend_texts.hpp"

namespace qm::dragon {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::make_state;
using test::Peersim;
using test::read_file;
using test::run_all;
using test::run_task;
using test::TempDir;
using test::Unwritable;
using test::write_file;

constexpr const char* versions_path = "/api/versions.json";

class VersionTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { sim = new Peersim(test::dragon_peers()); }
  static void TearDownTestSuite() {
    delete sim;
    sim = nullptr;
  }
  void SetUp() override {
    sim->clear();
    root = dir.path() / "dragon_cache";
    fs::create_directories(root);
  }

  std::shared_ptr<DragonCacheState> state(std::optional<std::string> version = std::nullopt) {
    return make_state(*sim, root, std::move(version), clock.clock());
  }
  std::size_t version_requests() { return test::count_requests(*sim, "ddragon", versions_path); }
  void list_versions(Json list, int times = 0) {
    Json rule = {{"peer", "ddragon"}, {"path", versions_path}, {"json", std::move(list)}};
    if (times > 0) rule["times"] = times;
    sim->script(rule);
  }

  struct Memory {
    std::optional<std::string> version;
    std::optional<std::chrono::steady_clock::time_point> resolved_at;
    bool operator==(const Memory&) const = default;
  };
  static Memory memory(DragonCacheState& s) {
    return *s.locked([](DragonCacheState::Fields& f) { return Memory{f.version, f.resolved_at}; });
  }

  static Peersim* sim;
  TempDir dir;
  fs::path root;
  FakeClock clock;
};
Peersim* VersionTest::sim = nullptr;

TEST_F(VersionTest, FreshForThreeThousandFiveHundredNinetyNineWholeSeconds) {
  auto s = state();
  ASSERT_EQ(*run_task(current_ddragon_version(*s)), "15.12.1");
  EXPECT_EQ(version_requests(), 1u);

  clock.advance(3599s + 999ms);
  ASSERT_EQ(*run_task(current_ddragon_version(*s)), "15.12.1");
  EXPECT_EQ(version_requests(), 1u) << "3599.999 s is 3599 whole seconds: still fresh";

  clock.advance(1ms);
  ASSERT_EQ(*run_task(current_ddragon_version(*s)), "15.12.1");
  EXPECT_EQ(version_requests(), 2u) << "3600 s is stale";
}

TEST_F(VersionTest, ABurstOfStaleCallsMakesOneRequest) {
  auto s = state("15.12.1");
  sim->script({{"peer", "ddragon"}, {"path", versions_path}, {"delay_ms", 300}});
  std::vector<rt::Task<Result<std::string>>> calls;
  for (int i = 0; i < 100; ++i) calls.push_back(current_ddragon_version(*s));
  for (const auto& r : run_all(std::move(calls))) {
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "15.12.1");
  }
  EXPECT_EQ(version_requests(), 1u);
}

TEST_F(VersionTest, WaitersBehindAFailedRefreshShareItsAnswerAndTheNextCallRetries) {
  auto s = state("15.12.1");
  sim->script({{"peer", "ddragon"}, {"path", versions_path}, {"fault", "hang"}, {"times", 1}});
  std::vector<rt::Task<Result<std::string>>> calls;
  for (int i = 0; i < 20; ++i) calls.push_back(current_ddragon_version(*s));
  auto results = run_all(std::move(calls));
  for (const auto& r : results) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Failed to fetch DDragon versions: ", 0), 0u) << r.error();
  }
  EXPECT_EQ(version_requests(), 1u) << "one stall for all of them, not one per waiter";

  auto again = run_task(current_ddragon_version(*s));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(version_requests(), 2u);
}

TEST_F(VersionTest, AFlipPrintsItsLineEmptiesTheVersionedTreeAndRecordsTheVersion) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::string line;  // empty: no flip
  };
  const Case cases[] = {
      {"no version file", std::nullopt, "DDragon version flipped: none -> 15.12.1\n"},
      {"older version", "15.11.1", "DDragon version flipped: 15.11.1 -> 15.12.1\n"},
      {"same version with white space", " 15.12.1\r\n", ""},
  };
  for (const auto& c : cases) {
    TempDir d;
    const fs::path r = d.path() / "dragon_cache";
    write_file(r / "ddragon" / "versioned" / "items.json", "[]");
    write_file(r / "ddragon" / "static" / "splash" / "Ahri_0.jpg", "jpg");
    if (c.file) write_file(r / "version.txt", *c.file);
    auto s = make_state(*sim, r, c.file, clock.clock());

    testing::internal::CaptureStdout();
    auto v = run_task(current_ddragon_version(*s));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(out, c.line) << c.name;
    const bool flipped = !c.line.empty();
    EXPECT_EQ(fs::exists(r / "ddragon" / "versioned"), !flipped) << c.name;
    EXPECT_TRUE(fs::exists(r / "ddragon" / "static" / "splash" / "Ahri_0.jpg")) << c.name;
    EXPECT_EQ(read_file(r / "version.txt"), flipped ? "15.12.1" : *c.file) << c.name;
  }

  // A newer version listed between calls flips again once the hour is over.
  auto s = state();
  ASSERT_TRUE(run_task(current_ddragon_version(*s)));
  list_versions({"15.13.1", "15.12.1"});
  clock.advance(3600s);
  testing::internal::CaptureStdout();
  auto v = run_task(current_ddragon_version(*s));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "DDragon version flipped: 15.12.1 -> 15.13.1\n");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, "15.13.1");
  EXPECT_EQ(read_file(root / "version.txt"), "15.13.1");
}

TEST_F(VersionTest, EveryFailureLeavesMemoryAndDiskAsTheyWere) {
  struct Case {
    const char* name;
    Json rule;
    std::string error_start;
  };
  const std::string html = "<html><body>404 Not Found</body></html>";
  const Case cases[] = {
      {"404 with HTML", {{"status", 404}, {"body", html}, {"headers", {{"Content-Type", "text/html"}}}},
       "Failed to parse DDragon versions: "},
      {"empty list", {{"json", Json::array()}}, test::backend_text("ddVersionsEmpty")},
      {"not a text", {{"json", {1, "15.12.1"}}}, "Failed to parse DDragon versions: "},
      {"not a version", {{"json", {"lolpatch_7.20"}}}, "Failed to parse DDragon versions: the first entry is not a version"},
      {"a path in the version", {{"json", {"15.12.1/../../x"}}}, "Failed to parse DDragon versions: the first entry"},
      {"204", {{"status", 204}}, "Failed to parse DDragon versions: "},
      {"truncated", {{"fault", "close_mid_body"}}, "Failed to parse DDragon versions: "},
      {"dropped", {{"fault", "drop"}}, test::backend_text("ddVersions")},
  };
  auto s = state();
  ASSERT_TRUE(run_task(current_ddragon_version(*s)));
  for (const auto& c : cases) {
    clock.advance(3600s);
    const Memory before = memory(*s);
    Json rule = c.rule;
    rule["peer"] = "ddragon";
    rule["path"] = versions_path;
    sim->clear();
    sim->script(rule);  // for good: curl sends a dropped request once more on a new connection
    auto v = run_task(current_ddragon_version(*s));
    sim->clear();
    ASSERT_FALSE(v) << c.name;
    EXPECT_EQ(v.error().rfind(c.error_start, 0), 0u) << c.name << ": " << v.error();
    EXPECT_TRUE(memory(*s) == before) << c.name;
    EXPECT_EQ(read_file(root / "version.txt"), "15.12.1") << c.name;
  }

  // The status is not looked at: a list is a list.
  clock.advance(3600s);
  sim->script({{"peer", "ddragon"}, {"path", versions_path}, {"status", 404}, {"json", {"15.12.1"}}, {"times", 1}});
  auto v = run_task(current_ddragon_version(*s));
  ASSERT_TRUE(v) << v.error();
}

TEST_F(VersionTest, AVersionFileThatCannotBeWrittenFailsEveryCallUntilItCan) {
  auto s = state();
  Unwritable locked(root);
  QM_SKIP_UNLESS_UNWRITABLE(locked);
  for (int i = 1; i <= 2; ++i) {
    testing::internal::CaptureStdout();
    auto v = run_task(current_ddragon_version(*s));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DDragon version flipped: none -> 15.12.1\n");
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error().rfind("write cache tmp: ", 0), 0u) << v.error();
    EXPECT_FALSE(memory(*s).version);
    EXPECT_EQ(version_requests(), static_cast<std::size_t>(i));
  }
  locked.release();
  auto v = run_task(current_ddragon_version(*s));
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(read_file(root / "version.txt"), "15.12.1");
}

TEST_F(VersionTest, MaintenanceUnderTheRefreshLock) {
  auto s = state("15.12.1");  // seeded from the file, not yet confirmed
  write_file(root / "version.txt", "15.12.1");
  write_file(root / "ddragon" / "versioned" / "items.json", "[]");

  // Same version: false, nothing on disk changes, and the version is fresh.
  ASSERT_EQ(*run_task(check_for_update(*s)), false);
  EXPECT_TRUE(fs::exists(root / "ddragon" / "versioned" / "items.json"));
  ASSERT_TRUE(run_task(current_ddragon_version(*s)));
  EXPECT_EQ(version_requests(), 1u);

  // A lease taken before a change no longer lets its writes land.
  auto lease = *run_task(resolve_version(*s));
  list_versions({"15.13.1"});
  ASSERT_EQ(*run_task(check_for_update(*s)), true);
  EXPECT_FALSE(fs::exists(root / "ddragon" / "versioned"));
  EXPECT_EQ(read_file(root / "version.txt"), "15.13.1");
  EXPECT_EQ(*memory(*s).version, "15.13.1");
  WriteGuard stale{&s->gate(), lease.generation, true};
  EXPECT_EQ(*atomic_write_file(root / "ddragon" / "versioned" / "items.json", "old", stale), Written::dropped);
  EXPECT_FALSE(fs::exists(root / "ddragon" / "versioned" / "items.json"));

  // A failed check changes nothing in memory.
  const Memory before = memory(*s);
  sim->script({{"peer", "ddragon"}, {"path", versions_path}, {"status", 500}, {"body", "<html></html>"}, {"times", 1}});
  auto failed = run_task(check_for_update(*s));
  ASSERT_FALSE(failed);
  EXPECT_TRUE(memory(*s) == before);

  // Clear: everything goes, and the version is forgotten.
  write_file(root / "cdragon" / "game-asset" / "x.png", "png");
  ASSERT_TRUE(run_task(clear_cache(*s)));
  EXPECT_TRUE(test::entries(root).empty());
  EXPECT_FALSE(memory(*s).version);
  EXPECT_FALSE(memory(*s).resolved_at);
  // After a clear the check has no version to compare with: true.
  ASSERT_EQ(*run_task(check_for_update(*s)), true);
  EXPECT_EQ(read_file(root / "version.txt"), "15.13.1");

  // A clear that fails keeps the version.
  write_file(root / "cdragon" / "game-asset" / "x.png", "png");
  Unwritable held(root / "cdragon" / "game-asset");
  QM_SKIP_UNLESS_UNWRITABLE(held);
  auto cleared = run_task(clear_cache(*s));
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error().rfind("Failed to clear cache: ", 0), 0u) << cleared.error();
  EXPECT_EQ(*memory(*s).version, "15.13.1");
}

TEST_F(VersionTest, APoisonedStateFailsTheVersion) {
  auto s = state("15.12.1");
  EXPECT_THROW((void)s->locked([](DragonCacheState::Fields&) -> int { throw std::runtime_error("x"); }),
               std::runtime_error);
  auto v = run_task(current_ddragon_version(*s));
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(version_requests(), 0u);
}

}  // namespace
}  // namespace qm::dragon
