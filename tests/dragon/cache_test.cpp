// The disk cache's file routines: whole-file writes, the generation gate
// against flips and clears, the version file, and the tree operations.
#include "commands/dragon/cache.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include "dragon_support.hpp"
#include "support/backend_texts.hpp"

namespace qm::dragon {
namespace {

using test::entries;
using test::read_file;
using test::TempDir;
using test::temp_files;
using test::Unwritable;
using test::write_file;

TEST(AtomicWrite, WritesWholeFilesOverOldOnesAndLeavesNoTemporaryFile) {
  TempDir t;
  const fs::path target = t.path() / "a" / "b" / "items.json";
  auto first = atomic_write_file(target, "first");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, Written::yes);
  auto second = atomic_write_file(target, std::string(100000, 'x'));
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(read_file(target), std::string(100000, 'x'));
  EXPECT_EQ(entries(target.parent_path()), std::vector<std::string>{"items.json"});
}

TEST(AtomicWrite, RefusesWhatCannotBeWrittenAndCleansUp) {
  TempDir t;
  write_file(t.path() / "plain-file", "x");
  write_file(t.path() / "busy" / "inside", "x");  // a folder with content where a file should go
  fs::create_directories(t.path() / "locked");
  struct Case {
    fs::path target;
    std::string error_start;
  };
  const Case cases[] = {
      {t.path() / "sub" / "..", "invalid cache file name"},
      {t.path() / "sub" / ".", "invalid cache file name"},
      {fs::path("/"), "invalid cache file name"},
      {t.path() / "sub" / "bad\xff.json", "invalid cache file name"},
      {t.path() / "plain-file" / "x.json", "create cache dir: "},
      {t.path() / "busy", "commit cache file: "},
      {t.path() / "locked" / "x.json", "write cache tmp: "},
  };
  Unwritable locked(t.path() / "locked");
  for (const auto& c : cases) {
    if (c.error_start == "write cache tmp: " && !locked.works()) continue;
    auto r = atomic_write_file(c.target, "bytes");
    ASSERT_FALSE(r) << c.target;
    EXPECT_EQ(r.error().rfind(c.error_start, 0), 0u) << c.target << ": " << r.error();
  }
  locked.release();
  EXPECT_TRUE(temp_files(t.path()).empty()) << "a failed write removes its temporary file";
  EXPECT_EQ(read_file(t.path() / "busy" / "inside"), "x");
}

// A write in flight while a flip or a clear runs: it waits for the gate at
// its rename, and then lands or is dropped by what the change covered.
TEST(AtomicWrite, WritesOvertakenByAFlipOrClearAreDropped) {
  struct Case {
    const char* name;
    bool versioned;
    bool is_clear;
    Written expected;
  };
  const Case cases[] = {
      {"versioned file, flip", true, false, Written::dropped},
      {"static file, flip", false, false, Written::yes},
      {"static file, clear", false, true, Written::dropped},
      {"versioned file, clear", true, true, Written::dropped},
  };
  for (const auto& c : cases) {
    TempDir t;
    CacheGate gate;
    const fs::path target = t.path() / "x.json";
    const WriteGuard guard{&gate, gate.current(), c.versioned};

    std::promise<void> release;
    std::atomic<bool> holding{false};
    std::thread changer([&] {
      gate.exclusive(
          [&] {
            holding = true;
            release.get_future().wait();
            return 0;
          },
          [](int) { return true; }, c.is_clear);
    });
    while (!holding) std::this_thread::yield();

    auto write = std::async(std::launch::async, [&] { return atomic_write_file(target, "old data", guard); });
    // The temporary file is there, named with the process id, while the
    // write waits for its rename.
    std::vector<fs::path> tmps;
    ASSERT_TRUE(test::wait_until([&] { return !(tmps = temp_files(t.path())).empty(); })) << c.name;
    ASSERT_EQ(tmps.size(), 1u) << c.name;
    const std::regex name("x\\.json\\." + std::to_string(::getpid()) + "\\.[0-9]+\\.tmp");
    EXPECT_TRUE(std::regex_match(tmps[0].filename().string(), name)) << tmps[0];

    release.set_value();
    changer.join();
    auto r = write.get();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, c.expected) << c.name;
    EXPECT_EQ(fs::exists(target), c.expected == Written::yes) << c.name;
    EXPECT_TRUE(temp_files(t.path()).empty()) << c.name;
  }
}

TEST(AtomicWrite, SimultaneousWritesOfOneTargetLeaveOneWholeFile) {
  TempDir t;
  const fs::path target = t.path() / "spell" / "SummonerFlash.png";
  std::vector<std::string> bodies;
  for (char c = 'a'; c < 'a' + 8; ++c) bodies.push_back(std::string(200000 + (c - 'a') * 1000, c));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      std::string seen = read_file(target);
      if (!seen.empty() && std::find(bodies.begin(), bodies.end(), seen) == bodies.end()) ++torn;
    }
  });
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (const auto& body : bodies) {
    writers.emplace_back([&, body] {
      for (int i = 0; i < 10; ++i) {
        if (!atomic_write_file(target, body)) ++failures;
      }
    });
  }
  for (auto& w : writers) w.join();
  done = true;
  reader.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_NE(std::find(bodies.begin(), bodies.end(), read_file(target)), bodies.end());
  EXPECT_TRUE(temp_files(t.path()).empty());
}

TEST(VersionFile, ReadsTrimmedUtf8Text) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    std::optional<std::string> expected;
    bool folder = false;  // "version.txt" is a folder
  };
  const Case cases[] = {
      {"plain", "15.12.1", "15.12.1"},
      {"blank and CRLF around", " 15.12.1\r\n", "15.12.1"},
      {"Unicode white space around", "\u00a0\u300015.12.1\u2028\u0085", "15.12.1"},
      {"inner space kept", "15 .1", "15 .1"},
      {"empty", "", ""},
      {"white space only", " \t\r\n", ""},
      {"four-byte character kept", "15.1 \xf0\x9f\x98\x80", "15.1 \xf0\x9f\x98\x80"},
      {"not UTF-8", "15.12.\xff", std::nullopt},
      {"overlong form", "15\xc0\xae" "1", std::nullopt},
      {"surrogate", "15.1\xed\xa0\x80", std::nullopt},
      {"sequence cut short", "15.1\xe2\x82", std::nullopt},
      {"beyond U+10FFFF", "15.1\xf4\x90\x80\x80", std::nullopt},
      {"missing", std::nullopt, std::nullopt},
      {"a folder cannot be read", std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    TempDir t;
    if (c.content) write_file(t.path() / "version.txt", *c.content);
    if (c.folder) fs::create_directories(t.path() / "version.txt" / "inside");
    EXPECT_EQ(read_version_file(t.path()), c.expected) << c.name;
  }
}

// Only a whole regular file reads as text; anything else is a silent miss,
// never an empty text that would be logged as a damaged catalogue.
TEST(CacheFile, ReadsWholeRegularUtf8FilesOnly) {
  TempDir t;
  const std::string big(300000, 'x');  // several reads
  write_file(t.path() / "items.json", big);
  write_file(t.path() / "empty.json", "");
  write_file(t.path() / "latin1.json", "[\"\xe9\"]");
  fs::create_directories(t.path() / "folder.json" / "inside");
  fs::create_symlink(t.path() / "items.json", t.path() / "link.json");
  ASSERT_EQ(::mkfifo((t.path() / "pipe.json").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"items.json", big},
      {"empty.json", ""},
      {"link.json", big},
      {"latin1.json", std::nullopt},
      {"folder.json", std::nullopt},
      {"pipe.json", std::nullopt},  // and it does not wait for a writer
      {"missing.json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_cache_file(t.path() / c.name), c.expected) << c.name;
}

TEST(PathDisplay, NamesOnlyTheLastComponent) {
  EXPECT_EQ(path_display_str("/home/somebody/.local/share/x/dragon_cache/ddragon/versioned/items.json"), "items.json");
  EXPECT_EQ(path_display_str("103.json"), "103.json");
  EXPECT_EQ(path_display_str("/home/somebody/"), "?");
  EXPECT_EQ(path_display_str(""), "?");
  EXPECT_EQ(path_display_str("/tmp/bad\xff.json"), "?");
}

TEST(Paths, VersionedPartAndCachedFiles) {
  const fs::path root = "/c/dragon_cache";
  EXPECT_TRUE(is_versioned_path(root, root / "ddragon" / "versioned" / "items.json"));
  EXPECT_FALSE(is_versioned_path(root, root / "ddragon" / "static" / "splash" / "A_0.jpg"));
  EXPECT_FALSE(is_versioned_path(root, root / "cdragon" / "game-asset" / "x.png"));
  EXPECT_FALSE(is_versioned_path(root, root / "ddragon" / "versioned2" / "x"));

  TempDir t;
  write_file(t.path() / "full.png", "x");
  write_file(t.path() / "empty.png", "");
  fs::create_directories(t.path() / "folder.png");
  fs::create_symlink(t.path() / "full.png", t.path() / "link.png");
  fs::create_symlink(t.path() / "gone.png", t.path() / "dangling.png");
  EXPECT_TRUE(is_cached_file(t.path() / "full.png"));
  EXPECT_TRUE(is_cached_file(t.path() / "link.png"));
  EXPECT_FALSE(is_cached_file(t.path() / "empty.png"));
  EXPECT_FALSE(is_cached_file(t.path() / "folder.png"));
  EXPECT_FALSE(is_cached_file(t.path() / "dangling.png"));
  EXPECT_FALSE(is_cached_file(t.path() / "missing.png"));
}

void fill_tree(const fs::path& root) {
  write_file(root / "version.txt", "15.12.1");
  write_file(root / "ddragon" / "versioned" / "items.json", "[]");
  write_file(root / "ddragon" / "versioned" / "profileicon" / "29.png", "png");
  write_file(root / "ddragon" / "static" / "splash" / "Ahri_0.jpg", "jpg");
  write_file(root / "cdragon" / "game-asset" / "x.png", "png");
}

TEST(Flip, EmptiesTheVersionedTreeKeepsTheRestAndRecordsTheVersion) {
  TempDir t;
  const fs::path root = t.path() / "dragon_cache";
  fill_tree(root);
  write_file(root / "ddragon" / "versioned.1.2.old" / "left-over.json", "x");  // an earlier deletion that failed
  CacheGate gate;
  const Generation before = gate.current();

  ASSERT_TRUE(flip_ddragon_cache(gate, root, "15.13.1"));
  EXPECT_EQ(entries(root / "ddragon"), std::vector<std::string>{"static"});
  EXPECT_EQ(read_file(root / "ddragon" / "static" / "splash" / "Ahri_0.jpg"), "jpg");
  EXPECT_EQ(read_file(root / "cdragon" / "game-asset" / "x.png"), "png");
  EXPECT_EQ(read_file(root / "version.txt"), "15.13.1");
  EXPECT_EQ(gate.current().flips, before.flips + 1);
  EXPECT_EQ(gate.current().clears, before.clears);

  // Without a versioned tree, or without a root, only the version is written.
  TempDir fresh;
  ASSERT_TRUE(flip_ddragon_cache(gate, fresh.path() / "dragon_cache", "15.12.1"));
  EXPECT_EQ(entries(fresh.path() / "dragon_cache"), std::vector<std::string>{"version.txt"});
}

TEST(Flip, FailsWhenTheVersionedTreeCannotBeMovedOrTheVersionWritten) {
  TempDir t;
  const fs::path root = t.path() / "dragon_cache";
  fill_tree(root);
  CacheGate gate;
  const Generation before = gate.current();
  {
    Unwritable ddragon(root / "ddragon");
    QM_SKIP_UNLESS_UNWRITABLE(ddragon);
    auto r = flip_ddragon_cache(gate, root, "15.13.1");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("move versioned cache aside: ", 0), 0u) << r.error();
  }
  EXPECT_EQ(read_file(root / "ddragon" / "versioned" / "items.json"), "[]");
  EXPECT_EQ(read_file(root / "version.txt"), "15.12.1");
  EXPECT_EQ(gate.current(), before) << "nothing moved, so writes stay valid";

  {
    Unwritable top(root);
    QM_SKIP_UNLESS_UNWRITABLE(top);
    auto r = flip_ddragon_cache(gate, root, "15.13.1");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("write cache tmp: ", 0), 0u) << r.error();
  }
  EXPECT_FALSE(fs::exists(root / "ddragon" / "versioned"));
  EXPECT_EQ(read_file(root / "version.txt"), "15.12.1");
  EXPECT_EQ(gate.current().flips, before.flips + 1);
}

TEST(Clear, EmptiesTheTreeOrFailsWithTheSystemsText) {
  TempDir t;
  const fs::path root = t.path() / "dragon_cache";
  fill_tree(root);
  CacheGate gate;
  ASSERT_TRUE(clear_ddragon_cache(gate, root));
  EXPECT_TRUE(fs::is_directory(root));
  EXPECT_TRUE(entries(root).empty());
  EXPECT_EQ(gate.current().clears, 1u);

  TempDir none;
  ASSERT_TRUE(clear_ddragon_cache(gate, none.path() / "dragon_cache"));
  EXPECT_FALSE(fs::exists(none.path() / "dragon_cache")) << "a missing root is not created";

  fill_tree(root);
  Unwritable held(root / "cdragon" / "game-asset");
  QM_SKIP_UNLESS_UNWRITABLE(held);
  auto r = clear_ddragon_cache(gate, root);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Failed to clear cache: ", 0), 0u) << r.error();
}

TEST(State, APoisonedMutexFailsEveryLaterUse) {
  DragonCacheState state("/nowhere", "15.12.1", net::HttpClient(), Upstreams{});
  ASSERT_TRUE(dragon_state_snapshot(state));
  EXPECT_THROW((void)state.locked([](DragonCacheState::Fields&) -> int { throw std::runtime_error("inside"); }),
               std::runtime_error);
  for (int i = 0; i < 2; ++i) {
    auto snap = dragon_state_snapshot(state);
    ASSERT_FALSE(snap);
    EXPECT_EQ(snap.error(), test::backend_text("poisonedLock"));
    EXPECT_EQ(snap.error().size(), 41u);
  }
}

}  // namespace
}  // namespace qm::dragon
