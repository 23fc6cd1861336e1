// The key-value store: file names, the quiet-period write, crash safety, a
// corrupt file, and flushing on close; through the real window where the
// behaviour is the plug-in's, directly where it is the file writer's.
#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <deque>
#include <mutex>
#include <random>
#include <regex>

#include "shell/gtk/context.hpp"
#include "shell/gtk/plugin.hpp"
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

// A writer killed with SIGKILL at a random moment leaves the old or the new
// file whole, never a mix or a stub. The moment is drawn once the writer is
// known to be at work (its first file is in place), so that a slow start
// does not leave it nothing to interrupt.
TEST(StoreFile, KillDuringAWriteLeavesTheOldOrTheNewFileWhole) {
  const auto dir = make_temp_dir("storekill");
  const auto file = dir / "settings.json";
  auto version = [](char c) { return R"({"v":")" + std::string(4 << 20, c) + R"("})"; };
  const std::string a = version('a'), b = version('b');
  ASSERT_TRUE(write_store_file(file, a));
  std::mt19937 rng(12345);
  for (int round = 0; round < 12; ++round) {
    RenameWatch watch(dir);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) (void)write_store_file(file, i % 2 ? a : b);
    }
    ASSERT_TRUE(wait_until([&] { return watch.renamed_to("settings.json") > 0; }, wait_limit, 1ms)) << "round " << round;
    // The kill's moment within the writer's loop (a write of 4 MiB takes a
    // few milliseconds): drawn, not waited for.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = read_file(file);
    EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
  fs::remove_all(dir);
}

// ---- the plug-in on a clock of the test's own ------------------------------------

// The main loop's timers, moved on only by advance().
class ManualTimers final : public desktop::MainTimers {
 public:
  Id start(std::chrono::milliseconds after, std::function<void()> fn) override {
    timers_[++last_] = {now_ + after, std::move(fn)};
    return last_;
  }
  void cancel(Id id) override { timers_.erase(id); }

  // Runs, in the order of their times, the timers due by `by` from now.
  void advance(std::chrono::milliseconds by) {
    const auto until = now_ + by;
    for (;;) {
      auto next = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.at <= until && (next == timers_.end() || it->second.at < next->second.at)) next = it;
      }
      if (next == timers_.end()) break;
      now_ = next->second.at;
      auto fn = std::move(next->second.fn);
      timers_.erase(next);
      fn();
    }
    now_ = until;
  }
  // When each waiting timer is due, counted from the start.
  std::vector<std::chrono::milliseconds> due() const {
    std::vector<std::chrono::milliseconds> out;
    for (const auto& [id, t] : timers_) out.push_back(t.at);
    return out;
  }

 private:
  struct Timer {
    std::chrono::milliseconds at;
    std::function<void()> fn;
  };
  std::map<Id, Timer> timers_;
  Id last_ = 0;
  std::chrono::milliseconds now_{0};
};

// What the plug-in sees of the shell: a data folder, and a main thread that
// is the test's own (run() drains what was posted to it).
class TestShell final : public desktop::Host, public App {
 public:
  explicit TestShell(fs::path data) : data_(std::move(data)) {}
  App& app() override { return *this; }
  const desktop::ApplicationContext& context() const override { return context_; }
  void post(std::function<void()> f) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(f));
  }
  void flush_plugins() override {}
  [[noreturn]] void exit_process(int) override { std::abort(); }
  Status restart_process() override { return err("no restart here"); }
  const std::string& program_path() const override { return program_; }
  void emit(std::string_view, Json) override {}
  Result<fs::path> app_data_dir() override { return data_; }
  Status allow_asset_directory(const fs::path&) override { return ok_status(); }

  void run() {
    for (;;) {
      std::function<void()> f;
      {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return;
        f = std::move(posted_.front());
        posted_.pop_front();
      }
      f();
    }
  }

 private:
  fs::path data_;
  desktop::ApplicationContext context_;
  std::string program_;
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
};

// One plug-in with its shell and its clock; calls answered on the test's
// main thread.
struct PluginOnAClock {
  fs::path data = make_temp_dir("storeclock");
  std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
  TestShell shell{data};
  std::unique_ptr<desktop::Plugin> store = desktop::make_store_plugin(timers);

  PluginOnAClock() { store->attach(shell); }
  ~PluginOnAClock() { fs::remove_all(data); }

  Answer call(const std::string& command, const Json& args) {
    std::optional<Answer> answer;
    std::mutex m;
    EXPECT_TRUE(store->handle(command, args, [&](Answer a) {
      std::lock_guard lock(m);
      answer = std::move(a);
    })) << command;
    wait_until([&] {
      shell.run();
      std::lock_guard lock(m);
      return answer.has_value();
    });
    std::lock_guard lock(m);
    return answer.value_or(Answer::failure("no answer"));
  }
  std::string file(const std::string& name) { return read_file(data / name); }
};

// The quiet period: one write once the page has been quiet for the store's
// delay (100 ms unless its options say otherwise), every change starting the
// wait again; none with autoSave off, where saving is the page's own call.
TEST(StorePluginClock, WritesOnceAfterTheQuietPeriodThatEachChangeStartsAgain) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    Json options;
    std::optional<int> delay;  // the quiet period; none: no write of its own
  };
  const Case cases[] = {
      {"by default", Json::object(), 100},
      {"a delay of its own", {{"autoSave", 250u}}, 250},  // unsigned, as the page's JSON reads
      {"autoSave off", {{"autoSave", false}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PluginOnAClock p;
    RenameWatch watch(p.data);
    Answer load = p.call("load", {{"path", "probe.json"}, {"options", c.options}});
    ASSERT_TRUE(load.ok) << load.error;
    const Json rid = load.value;

    // Two changes 60 ms apart: one timer, due a whole quiet period after the second.
    ASSERT_TRUE(p.call("set", {{"rid", rid}, {"key", "autoImport"}, {"value", {{"enabled", false}}}}).ok);
    p.timers->advance(milliseconds(60));
    ASSERT_TRUE(p.call("set", {{"rid", rid}, {"key", "autoImport"}, {"value", {{"enabled", true}, {"tier", "gold"}}}}).ok);
    if (!c.delay) {
      EXPECT_TRUE(p.timers->due().empty());
      // Written when the page saves it.
      ASSERT_TRUE(p.call("save", {{"rid", rid}}).ok);
      EXPECT_EQ(watch.renamed_to("probe.json"), 1);
      continue;
    }
    EXPECT_EQ(p.timers->due(), std::vector<milliseconds>{milliseconds(60 + *c.delay)});

    // A moment before it is due, nothing: no write is started but by the timer.
    p.timers->advance(milliseconds(*c.delay - 1));
    EXPECT_FALSE(fs::exists(p.data / "probe.json"));
    EXPECT_EQ(watch.renamed_to("probe.json"), 0);
    // Due: the last state, written once, and no timer left to write again.
    p.timers->advance(milliseconds(1));
    EXPECT_TRUE(p.timers->due().empty());
    ASSERT_TRUE(wait_until([&] { return watch.renamed_to("probe.json") > 0; }));
    EXPECT_EQ(plain(json::parse(p.file("probe.json")).value()),
              plain(Json{{"autoImport", {{"enabled", true}, {"tier", "gold"}}}}));
    EXPECT_EQ(watch.renamed_to("probe.json"), 1);

    // A change just before the end: the flush writes it and drops the timer.
    ASSERT_TRUE(p.call("set", {{"rid", rid}, {"key", "last"}, {"value", 7}}).ok);
    EXPECT_EQ(p.timers->due().size(), 1u);
    p.store->flush();
    EXPECT_TRUE(p.timers->due().empty());
    EXPECT_EQ(json::parse(p.file("probe.json")).value()["last"], 7);
  }
}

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
  // The write lands a quiet period after the second change (the rule itself
  // is StorePluginClock's). A second write would have been due no later
  // than another store's, changed once the first write is there: that one's
  // write is the sign that the moment has passed.
  ASSERT_TRUE(wait_until([&] { return watch.renamed_to("probe.json") > 0; }));
  const Json later = w.call("plugin:store|load", {{"path", "probe-later.json"}})["value"];
  ASSERT_EQ(w.call("plugin:store|set", {{"rid", later}, {"key", "after"}, {"value", true}})["ok"], true);
  ASSERT_TRUE(wait_until([&] { return watch.renamed_to("probe-later.json") > 0; }));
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
  w.send("plugin:window|close");
  EXPECT_EQ(w.process().wait_for(wait_limit), 0);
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
