// Set-up in the real program: the cached version line, the cache folder, and
// the fatal cases with their messages.
#include <gtest/gtest.h>

#include "shell/window_harness.hpp"

namespace qm::test {
namespace {

// Starts the program undriven and waits until the page has made its first
// call (set-up has long finished by then) or the program has ended.
std::optional<int> settle(Window& w) {
  wait_until([&] { return !w.first_call_trace().empty() || w.process().wait_for(0ms).has_value(); }, wait_limit,
             std::chrono::milliseconds(50));
  return w.process().wait_for(0ms);
}

TEST(Setup, PrintsTheCachedVersionAndCreatesTheCacheFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nothing: no version.txt
    std::string line;
  };
  const std::string none = "DDragon version: not yet resolved (will fetch on first asset request)\n";
  const Case cases[] = {
      {"first start", std::nullopt, none},
      {"a version", "14.23.1\n", "DDragon version (cached): 14.23.1\n"},
      {"empty", "", "DDragon version (cached): \n"},
      {"blanks", " \t\r\n ", "DDragon version (cached): \n"},
      {"invalid UTF-8", "14.\xff\xfe", none},
  };
  // All at once: each is its own program with its own data folder.
  std::vector<std::unique_ptr<Window>> windows;
  for (const auto& c : cases) {
    const auto data = make_temp_dir("setup");
    if (c.file) write_file(data / "com.varnel.quillmere/dragon_cache/version.txt", *c.file);
    Window::Config cfg;
    cfg.data_home = data;
    cfg.drive = false;
    windows.push_back(std::make_unique<Window>(cfg));
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    auto& w = *windows[i];
    auto code = settle(w);
    EXPECT_FALSE(code) << cases[i].name << ": ended with " << code.value_or(0) << "\n" << w.stderr_text();
    // The set-up line comes first; the League client watcher may add its own
    // lines after it when a simulated client of another test is running.
    EXPECT_EQ(w.stdout_text().substr(0, cases[i].line.size()), cases[i].line) << cases[i].name;
    EXPECT_TRUE(fs::is_directory(w.app_data() / "dragon_cache")) << cases[i].name;
    EXPECT_FALSE(w.first_call_trace().empty()) << cases[i].name;
    const auto data = w.data_home();
    windows[i].reset();
    fs::remove_all(data);
  }
}

TEST(Setup, FatalCasesEndWithTheirMessage) {
  const auto base = make_temp_dir("setupfatal");
  write_file(base / "not-a-folder", "x");
  struct Case {
    const char* name;
    std::map<std::string, std::optional<std::string>> env;
    std::string message;
  };
  const Case cases[] = {
      {"no data folder can be named", {{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}},
       "failed to resolve app data dir"},
      {"the data folder is a file", {{"XDG_DATA_HOME", (base / "not-a-folder").string()}},
       "failed to create dragon cache dir"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::optional<std::string>> env = {
        {"DISPLAY", x_server().display()}, {"NO_AT_BRIDGE", "1"}, {"QUILLMERE_SETTINGS", std::nullopt}};
    for (const auto& [k, v] : c.env) env[k] = v;
    Process p({QM_DESKTOP_BIN}, env, base / "out", base / "err");
    auto code = p.wait_for(wait_limit);
    ASSERT_TRUE(code) << c.name;
    EXPECT_EQ(*code, 101) << c.name;
    EXPECT_NE(read_file(base / "err").find(c.message), std::string::npos) << c.name << ": " << read_file(base / "err");
    EXPECT_EQ(read_file(base / "out"), "") << c.name;
  }
  fs::remove_all(base);
}

}  // namespace
}  // namespace qm::test
