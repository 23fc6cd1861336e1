// The main road, end to end, in the real window: the simulated peers and a
// session file through tools/peersim/launch.py (the launcher `make demo` uses),
// openbox as the window manager, the program driven by WebKitWebDriver. Each
// step of the road is its own function; a failing step leaves a screenshot in
// the build's test-artifacts folder.
#include <sys/wait.h>

#include <cstring>

#include "shell/window_harness.hpp"

namespace qm::test {
namespace {

const fs::path kLauncher = fs::path(QM_SOURCE_DIR) / "tools/peersim/launch.py";
const fs::path kSession = fs::path(QM_SOURCE_DIR) / "tools/peersim/demo/session.json";

// tools/peersim/launch.py --no-window: the peers and the settings file, and
// the session's steps played when asked (one JSON order a line).
class Launcher {
 public:
  Launcher() {
    int to_child[2], from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    err_ = make_temp_dir("launch") / "stderr";
    const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<std::string> argv = {"/usr/bin/python3", kLauncher.string(), kSession.string(), "--no-window", "--quiet"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      ::dup2(err, 2);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    ::close(err);
    in_ = to_child[1];
    out_ = ::fdopen(from_child[0], "r");
    auto ready = read_line();
    if (!ready || !ready->contains("ready")) throw std::runtime_error("the launcher did not start: " + read_file(err_));
    ready_ = *ready;
  }
  ~Launcher() {
    ::close(in_);  // the launcher ends its peers and itself when its input closes
    if (out_) std::fclose(out_);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    std::error_code ec;
    fs::remove_all(err_.parent_path(), ec);
  }

  std::string settings() const { return ready_["settings"].get<std::string>(); }
  int control() const { return ready_["control"].get<int>(); }

  // Plays one step of the session by its name, or one given inline.
  void play(const std::string& name) { order({{"play", name}}); }
  void play_inline(const Json& step) { order({{"step", step}}); }

 private:
  void order(const Json& o) {
    const std::string line = json::dump(o) + "\n";
    if (::write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) throw std::runtime_error("launcher gone");
    auto answer = read_line();
    if (!answer || !(*answer)["ok"].get<bool>()) {
      throw std::runtime_error("the launcher refused " + line + ": " + (answer ? json::dump(*answer) : read_file(err_)));
    }
  }
  std::optional<Json> read_line() {
    char* line = nullptr;
    size_t cap = 0;
    ssize_t n = ::getline(&line, &cap, out_);
    std::string text = n > 0 ? std::string(line, static_cast<size_t>(n)) : std::string();
    std::free(line);
    auto parsed = json::parse(text);
    if (!parsed) return std::nullopt;
    return std::move(parsed).value();
  }

  pid_t pid_ = -1;
  int in_ = -1;
  FILE* out_ = nullptr;
  fs::path err_;
  Json ready_;
};

// One window manager for the whole test program, on the test's X server.
Process& window_manager() {
  static fs::path dir = make_temp_dir("openbox");
  static Process wm({"/usr/bin/openbox", "--sm-disable"}, {{"DISPLAY", x_server().display()}}, dir / "out", dir / "err");
  return wm;
}

std::string base64_decode(const std::string& in) {
  std::string out;
  int bits = 0, value = 0;
  for (char c : in) {
    const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = c ? std::strchr(table, c) : nullptr;
    if (!at) continue;  // padding and line breaks
    value = (value << 6) | static_cast<int>(at - table);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xff));
    }
  }
  return out;
}

bool wait_until(const std::function<bool()>& ok, std::chrono::milliseconds limit = 60s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ok()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    window_manager();
    start_window();
  }

  void start_window(fs::path data_home = {}) {
    WindowOptions o;
    o.env["QUILLMERE_SETTINGS"] = launcher_.settings();
    o.data_home = std::move(data_home);
    window_ = std::make_unique<Window>(std::move(o));
  }

  // Runs one step; on failure the screen is kept and the road stops there.
  bool step(const std::string& name, const std::function<void()>& fn) {
    fn();
    if (!HasFailure()) return true;
    const fs::path dir = QM_ARTIFACTS;
    fs::create_directories(dir);
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path shot = dir / ("road-" + test + "-" + name + ".png");
    run_capture("DISPLAY=" + x_server().display() + " import -window root " + shot.string());
    // And the page as the web view draws it, which the screen may not show yet.
    fs::path page = shot;
    page.replace_extension(".page.png");
    if (auto r = http_json("GET", window_->driver_session_url() + "/screenshot", nullptr, 20000);
        r && (*r)["value"].is_string()) {
      write_file(page, base64_decode((*r)["value"].get<std::string>()));
    }
    ADD_FAILURE() << "the road stopped at step " << name << "; the screen is in " << shot << ", the page in " << page;
    return false;
  }

  // A place on the road kept for a screen that is not built yet.
  void not_yet(const std::string& what, const std::string& screen) {
    std::cout << "[ road     ] not yet: " << what << " (waits for " << screen << ")\n";
  }

  // ---- what the page shows -------------------------------------------------

  std::string text_of(const std::string& selector) {
    Json v = window_->exec("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;", {selector});
    return v.is_string() ? v.get<std::string>() : std::string("<none>");
  }
  std::string attribute(const std::string& selector, const std::string& name) {
    Json v = window_->exec("const e = document.querySelector(arguments[0]); return e ? e.getAttribute(arguments[1]) : null;",
                           {selector, name});
    return v.is_string() ? v.get<std::string>() : std::string("<none>");
  }
  // The route's screen (the page's router keeps its path to itself).
  std::string screen() { return attribute("[data-screen]", "data-screen"); }
  bool connected() {
    Json a = window_->call("lcu_is_connected");
    return a.is_object() && a.value("ok", false) && a["value"] == Json(true);
  }
  Json snapshot() {
    Json a = window_->call("lcu_get_champ_select_snapshot");
    return a.is_object() && a.value("ok", false) ? a["value"] : Json();
  }
  std::string badge() { return attribute("[data-game-status]", "data-game-status") + " " + text_of("[data-game-status]"); }
  std::string switcher() {
    return attribute("[data-account-switcher]", "data-account-switcher") + " " + text_of("[data-account-switcher]");
  }
  std::string store_file(const std::string& name) {
    const fs::path p = window_->app_data() / name;
    return fs::exists(p) ? read_file(p) : std::string();
  }
  // Marks the page so that a reload would show: the marker lives only as long as the document.
  void mark_page() { window_->exec("window.__roadMark = 1;"); }
  bool page_marked() { return window_->exec("return window.__roadMark === 1;") == Json(true); }

  // Types into the title bar's search and presses Enter, as the user does.
  void search(const std::string& text) {
    const std::string session = window_->driver_session_url();
    Json find = {{"using", "css selector"}, {"value", "[data-search-box] input"}};
    auto found = http_json("POST", session + "/element", &find);
    ASSERT_TRUE(found && (*found)["value"].is_object()) << "no search field";
    const std::string id = (*found)["value"].begin().value().get<std::string>();
    Json clear = Json::object();
    http_json("POST", session + "/element/" + id + "/clear", &clear);
    Json keys = {{"text", text + "\xee\x80\x87"}};  // U+E007, the WebDriver Enter key
    auto typed = http_json("POST", session + "/element/" + id + "/value", &keys);
    ASSERT_TRUE(typed.has_value());
  }
  void click(const std::string& selector) { window_->exec("document.querySelector(arguments[0]).click();", {selector}); }

  // ---- the steps (public: the tests list them by address) -----------------------
 public:

  void empty_data_folder() {
    EXPECT_TRUE(window_->wait_for_first_call());
    EXPECT_TRUE(wait_until([&] { return switcher().rfind("unknown Unknown Summoner", 0) == 0; })) << switcher();
    EXPECT_EQ(badge(), "idle Not in game");
    EXPECT_EQ(store_file("accounts.json").find("gameName"), std::string::npos) << store_file("accounts.json");
    EXPECT_FALSE(connected());
  }

  void client_appears() {
    launcher_.play("client-starts");
    EXPECT_TRUE(wait_until([&] { return connected(); })) << "the program did not find the client";
    EXPECT_EQ(attribute("[data-account-switcher]", "data-account-switcher"), "unknown") << "nobody is logged in yet";
  }

  void account_found() {
    launcher_.play("logs-in");
    EXPECT_TRUE(wait_until([&] { return switcher() == "single Player18#X06" || switcher().find("Player18") != std::string::npos; }))
        << switcher();
    EXPECT_TRUE(wait_until([&] { return store_file("accounts.json").find("Player18") != std::string::npos; }))
        << "the account was not saved: " << store_file("accounts.json");
    EXPECT_NE(store_file("accounts.json").find("gUohLL0vY28FgXCm4JOBZnhAPUGt5pqqHGJNpwlU7RVdh2lhExbIA_2nPXNbV4mRXxeaCCSKF-Wmii"),
              std::string::npos);
  }

  void champ_select_entered() {
    mark_page();
    launcher_.play("queue-pops");
    launcher_.play("champion-select");
    EXPECT_TRUE(wait_until([&] { return badge() == "active Champ Select"; })) << badge();
    Json s = snapshot();
    EXPECT_EQ(s.value("phase", ""), "ChampSelect") << json::dump(s);
    EXPECT_EQ(s.value("queueId", 0), 420);
    EXPECT_EQ(s.value("localCellId", -1), 2);
    EXPECT_EQ(s.value("assignedPosition", ""), "middle");
  }

  void champ_select_followed() {
    launcher_.play("hovers");
    EXPECT_TRUE(wait_until([&] { return snapshot().value("championPickIntent", 0) == 103; })) << json::dump(snapshot());
    launcher_.play("bans");
    EXPECT_TRUE(wait_until([&] { return snapshot()["theirTeamBans"].size() == 5; })) << json::dump(snapshot());
    for (const char* s : {"turn-1", "lock-in-1", "turn-2", "lock-in-2", "turn-3-mine", "lock-in-3-mine"}) launcher_.play(s);
    EXPECT_TRUE(wait_until([&] {
      Json s = snapshot();
      return s.value("championId", 0) == 103 && s.value("pickLockedIn", false);
    })) << json::dump(snapshot());
    Json s = snapshot();
    EXPECT_EQ(s["allyPicks"].size(), 2u) << json::dump(s);
    EXPECT_EQ(s["enemyPicks"].size(), 2u);
    for (const char* st : {"turn-4", "lock-in-4", "turn-5", "lock-in-5", "turn-6", "lock-in-6", "finalization"}) launcher_.play(st);
    EXPECT_TRUE(wait_until([&] { return snapshot()["enemyPicks"].size() == 5; })) << json::dump(snapshot());
    EXPECT_EQ(badge(), "active Champ Select");
    EXPECT_TRUE(page_marked()) << "the page was loaded again";
  }

  void rune_page_and_spells_arrive() {
    // Checked on the client's side: the page named "QUILLMERE — Ahri" in the
    // simulated client's store (POST /peer?peer=lcu {"action": "get"}, member
    // perkPages) and the build's spells on the local player's myTeam entry.
    not_yet("the rune page and spells arrive in the simulated client", "the champion-select page and the automatic import");
  }

  void draft_panels_fill() { not_yet("the draft panels fill", "the draft analysis"); }

  void game_starts() {
    launcher_.play("game-starts");
    EXPECT_TRUE(wait_until([&] { return badge() == "active Loading"; })) << badge();
    launcher_.play("in-game");
    EXPECT_TRUE(wait_until([&] { return badge() == "active In Game"; })) << badge();
  }

  void search_player() {
    search("Player 17#X05");
    EXPECT_TRUE(wait_until([&] { return screen() == "SummonerProfilePage"; })) << screen();
    // Found on the platform the relay has the player on, and kept among the recent searches.
    EXPECT_TRUE(wait_until([&] {
      const std::string settings = store_file("settings.json");
      return settings.find("\"gameName\":\"Player 17\"") != std::string::npos && settings.find("\"region\":\"JP1\"") != std::string::npos;
    })) << store_file("settings.json");
  }

  void open_match_participant() { not_yet("a match of the profile opens a participant's profile", "the profile page"); }

  void tier_list_opens() {
    click("a[href='/tierlist']");
    EXPECT_TRUE(wait_until([&] { return screen() == "TierListPage"; })) << screen();
    not_yet("the tier list's rows", "the tier list page");
  }

  void settings_survive_restart() { not_yet("a changed setting survives a restart", "the settings page"); }

  void game_ends() {
    launcher_.play("game-ends");
    EXPECT_TRUE(wait_until([&] { return badge() == "idle Not in game"; })) << badge();
    launcher_.play("lobby");
  }

  void client_closes() {
    launcher_.play("client-closes");
    EXPECT_TRUE(wait_until([&] { return !connected(); })) << "the program did not see the client go";
    // The saved account stays, shown without its live mark.
    EXPECT_NE(switcher().find("Player18"), std::string::npos) << switcher();
    EXPECT_NE(store_file("accounts.json").find("Player18"), std::string::npos);
    EXPECT_TRUE(page_marked());
  }

  // the launcher first: the window goes before its peers do
  Launcher launcher_;
  std::unique_ptr<Window> window_;
};

TEST_F(Road, MainRoad) {
  const std::vector<std::pair<std::string, void (Road::*)()>> road = {
      {"empty-data-folder", &Road::empty_data_folder},
      {"client-appears", &Road::client_appears},
      {"account-found", &Road::account_found},
      {"champ-select-entered", &Road::champ_select_entered},
      {"champ-select-followed", &Road::champ_select_followed},
      {"rune-page-and-spells", &Road::rune_page_and_spells_arrive},
      {"draft-panels", &Road::draft_panels_fill},
      {"game-starts", &Road::game_starts},
      {"search-player", &Road::search_player},
      {"match-participant", &Road::open_match_participant},
      {"tier-list", &Road::tier_list_opens},
      {"settings-survive-restart", &Road::settings_survive_restart},
      {"game-ends", &Road::game_ends},
      {"client-closes", &Road::client_closes},
  };
  for (const auto& [name, fn] : road) {
    if (!step(name, [this, fn = fn] { (this->*fn)(); })) return;
  }
}

// The client dies in the middle of champion select and comes back: the page
// follows both without a reload, and the saved account is still there.
TEST_F(Road, ClientKilledMidSelectAndRestarted) {
  for (auto fn : {&Road::empty_data_folder, &Road::client_appears, &Road::account_found, &Road::champ_select_entered}) {
    if (!step("before-the-fault", [this, fn] { (this->*fn)(); })) return;
  }
  const bool killed = step("client-killed", [this] {
    launcher_.play_inline({{"client", "exit"}});
    EXPECT_TRUE(wait_until([&] { return !connected(); }));
    EXPECT_TRUE(wait_until([&] { return badge() == "idle Not in game"; })) << badge();
    EXPECT_NE(store_file("accounts.json").find("Player18"), std::string::npos);
  });
  if (!killed) return;
  step("client-restarted", [this] {
    // The client comes back on its port, still in champion select.
    launcher_.play_inline({{"client", "start"}});
    EXPECT_TRUE(wait_until([&] { return connected(); }));
    EXPECT_TRUE(wait_until([&] { return badge() == "active Champ Select"; })) << badge();
    EXPECT_EQ(snapshot().value("localCellId", -1), 2);
    EXPECT_TRUE(page_marked()) << "the page was loaded again";
  });
}

// The Riot-API relay answers 500 once: the search says so in its list and
// stays where it is; the next search goes through.
TEST_F(Road, RelayFailsThenRecovers) {
  if (!step("empty-data-folder", [this] { empty_data_folder(); })) return;
  const bool failed = step("relay-500", [this] {
    launcher_.play_inline({{"rules", Json::array({{{"peer", "riot_relay"}, {"path_prefix", "/v1/find/"}, {"status", 500},
                                                   {"times", 1}}})}});
    search("Player 17#X05");
    EXPECT_TRUE(wait_until([&] { return text_of("[role=listbox] [role=alert]") != "<none>"; })) << "no message";
    EXPECT_EQ(screen(), "HomePage");
  });
  if (failed) step("relay-recovered", [this] { search_player(); });
}

// The static-data host unreachable on a cold cache: waits for a screen that
// shows static data with its message (the champion page, the tier list); the
// rule is {"peer": "ddragon", "path_prefix": "/", "fault": "drop"} until a
// second rule list is cleared with {"clear_rules": true}.
TEST_F(Road, StaticDataUnreachableOnColdCache) {
  GTEST_SKIP() << "waits for the champion page and the tier list";
}

}  // namespace
}  // namespace qm::test
