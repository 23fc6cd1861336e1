// The key-value store: file names, the quiet-period write, crash safety, a
// corrupt file, and flushing on close; through the real window where the
// behaviour is the plug-in's, directly where it is the file writer's.
#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <random>
#include <regex>

#include "shell/gtk/store_file.hpp"
#include "shell/window_harness.hpp"

namespace qm::test {
namespace {

using desktop::read_store_file;
using desktop::StoreFileRead;
using desktop::valid_store_name;
using desktop::write_store_file;

TEST(StoreNames, OnlyBareJsonNamesAreAllowed) {
  const std::pair<const char*, bool> cases[] = {
      {"settings.json", true},   {"accounts.json", true},  {"a-b_c.d.json", true},
      {"../settings.json", false}, {"/etc/passwd.json", false}, {"sub/x.json", false},
      {"settings", false},       {".json", false},         {"settings.json.bak", false},
      {"set tings.json", false}, {"ünï.json", false},      {"a\\b.json", false},
      {"", false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(valid_store_name(name), ok) << name;
}

TEST(StoreFile, WritesWholeFilesWithMode0600AndMovesACorruptOneAside) {
  const auto dir = make_temp_dir("storefile");
  const auto file = dir / "settings.json";
  ASSERT_TRUE(write_store_file(file, R"({"a":1})"));
  EXPECT_EQ(read_file(file), R"({"a":1})");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto loaded = read_store_file(file);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->kind, StoreFileRead::Kind::loaded);
  EXPECT_EQ(loaded->data, (Json{{"a", 1}}));

  for (const char* bad : {"[1,2]", "{\"a\":", "", "\"text\""}) {
    write_file(file, bad);
    auto r = read_store_file(file);
    ASSERT_TRUE(r) << bad;
    EXPECT_EQ(r->kind, StoreFileRead::Kind::moved_aside) << bad;
    EXPECT_TRUE(std::regex_match(r->moved_to.filename().string(), std::regex(R"(settings\.json\.corrupt-\d+(-\d+)?)")));
    EXPECT_EQ(read_file(r->moved_to), bad);
    EXPECT_FALSE(fs::exists(file));
  }
  fs::remove_all(dir);
}

// A writer killed with SIGKILL at a random moment leaves the old or the new
// file whole, never a mix or a stub.
TEST(StoreFile, KillDuringAWriteLeavesTheOldOrTheNewFileWhole) {
  const auto dir = make_temp_dir("storekill");
  const auto file = dir / "settings.json";
  auto version = [](char c) { return R"({"v":")" + std::string(4 << 20, c) + R"("})"; };
  const std::string a = version('a'), b = version('b');
  ASSERT_TRUE(write_store_file(file, a));
  std::mt19937 rng(12345);
  for (int round = 0; round < 12; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) (void)write_store_file(file, i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 60));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = read_file(file);
    EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
  fs::remove_all(dir);
}

// Counts the files renamed into a folder, by name.
class RenameWatch {
 public:
  explicit RenameWatch(const fs::path& dir) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~RenameWatch() { ::close(fd_); }
  int renamed_to(const std::string& name) {
    char buf[8192];
    for (;;) {
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      for (char* p = buf; p < buf + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if ((e->mask & IN_MOVED_TO) && e->len && name == e->name) ++count_;
        p += sizeof(inotify_event) + e->len;
      }
    }
    return count_;
  }

 private:
  int fd_ = -1;
  int count_ = 0;
};

// The window tests use a file of their own: the page keeps "settings.json"
// and "accounts.json" itself.
TEST(StorePlugin, TwoQuickChangesGiveOneWriteAndCloseFlushesTheLast) {
  Window w;
  const auto dir = w.app_data();
  RenameWatch watch(dir);
  Json load = w.call("plugin:store|load", {{"path", "probe.json"}, {"options", {{"defaults", Json::object()}}}});
  ASSERT_EQ(load["ok"], true) << load;
  const Json rid = load["value"];
  // The same file gives the same store.
  EXPECT_EQ(w.call("plugin:store|load", {{"path", "probe.json"}})["value"], rid);
  EXPECT_EQ(w.call("plugin:store|get_store", {{"path", "probe.json"}})["value"], rid);

  // Both changes within one page task, so well inside 100 ms of each other.
  Json r = w.exec_async(std::string(R"js(
    const [rid, done] = arguments;
    let id = 1000;
    const call = (cmd, args) => new Promise((resolve) => {
      const my = ++id;
      document.addEventListener("quillmere:reply", function on(e) {
        const m = JSON.parse(e.detail);
        if (m.id === my) { document.removeEventListener("quillmere:reply", on); resolve(m.answer); }
      });
      document.dispatchEvent(new CustomEvent("quillmere:invoke", { detail: JSON.stringify({ id: my, cmd, args }) }));
    });
    Promise.all([
      call("plugin:store|set", { rid, key: "autoImport", value: { enabled: false } }),
      call("plugin:store|set", { rid, key: "autoImport", value: { enabled: true, tier: "gold" } }),
    ]).then(done);
  )js"),
                        Json::array({rid}));
  ASSERT_EQ(r.size(), 2u);
  // The write lands 100 ms after the second change, later on a busy disk;
  // once it is there, a second one would follow within another 100 ms.
  for (int i = 0; i < 200 && watch.renamed_to("probe.json") == 0; ++i) std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(watch.renamed_to("probe.json"), 1);
  EXPECT_EQ(plain(json::parse(read_file(dir / "probe.json")).value()),
            plain(Json{{"autoImport", {{"enabled", true}, {"tier", "gold"}}}}));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "probe.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The read side answers what was set.
  EXPECT_EQ(plain(w.call("plugin:store|get", {{"rid", rid}, {"key", "autoImport"}})["value"]),
            plain(Json::array({{{"enabled", true}, {"tier", "gold"}}, true})));
  EXPECT_EQ(plain(w.call("plugin:store|get", {{"rid", rid}, {"key", "nothing"}})["value"]),
            plain(Json::array({nullptr, false})));

  // A change made just before the window closes still reaches the file.
  ASSERT_EQ(w.call("plugin:store|set", {{"rid", rid}, {"key", "last"}, {"value", 7}})["ok"], true);
  try {
    w.call("plugin:window|close", Json::object(), 500);
  } catch (const std::exception&) {
  }
  EXPECT_EQ(w.process().wait_for(10s), 0);
  EXPECT_EQ(json::parse(read_file(dir / "probe.json")).value()["last"], 7);
}

TEST(StorePlugin, RefusesNamesThatLeaveTheDataFolder) {
  Window w;
  const std::string text = "invalid store file name: only a bare name ending in .json is allowed";
  for (const char* name : {"../escape.json", "/tmp/escape.json", "sub/escape.json", "..", "escape", "%2e%2e%2fx.json"}) {
    EXPECT_EQ(plain(w.call("plugin:store|load", {{"path", name}})), plain(Json{{"ok", false}, {"error", text}})) << name;
  }
  EXPECT_FALSE(fs::exists(w.data_home() / "escape.json"));
  EXPECT_FALSE(fs::exists("/tmp/escape.json"));
}

TEST(StorePlugin, ACorruptFileIsMovedAsideAndTheStoreKeepsSaving) {
  const auto data = make_temp_dir("storecorrupt");
  const auto dir = data / "com.varnel.quillmere";
  write_file(dir / "probe.json", "{\"autoImport\": tru");
  Window::Config cfg;
  cfg.data_home = data;
  Window w(cfg);
  Json load = w.call("plugin:store|load", {{"path", "probe.json"}});
  ASSERT_EQ(load["ok"], true) << load;
  EXPECT_EQ(w.call("plugin:store|length", {{"rid", load["value"]}})["value"], 0);
  EXPECT_NE(w.stderr_text().find("[store] probe.json was not a JSON object; moved it aside to probe.json.corrupt-"),
            std::string::npos)
      << w.stderr_text();
  bool kept = false;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("probe.json.corrupt-", 0) == 0) {
      kept = read_file(e.path()) == "{\"autoImport\": tru";
    }
  }
  EXPECT_TRUE(kept);
  ASSERT_EQ(w.call("plugin:store|set", {{"rid", load["value"]}, {"key", "a"}, {"value", 1}})["ok"], true);
  ASSERT_EQ(w.call("plugin:store|save", {{"rid", load["value"]}})["ok"], true);
  EXPECT_EQ(read_file(dir / "probe.json"), R"({"a":1})");
  // Letting go of the handle: the rid is gone, the store's file stays.
  EXPECT_EQ(w.call("plugin:resources|close", {{"rid", load["value"]}})["ok"], true);
  EXPECT_EQ(w.call("plugin:store|length", {{"rid", load["value"]}})["ok"], false);
  EXPECT_EQ(w.call("plugin:store|get_store", {{"path", "probe.json"}})["ok"], true);
  w.end();
  fs::remove_all(data);
}

}  // namespace
}  // namespace qm::test
