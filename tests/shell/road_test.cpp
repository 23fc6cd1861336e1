// The main road, end to end, in the real window: the simulated peers and a
// session file through tools/peersim/launch.py (the launcher `make demo` uses),
// openbox as the window manager, the program driven by WebKitWebDriver. Each
// step of the road is its own function; a failing step leaves a screenshot in
// the build's test-artifacts folder.
#include <algorithm>
#include <set>

#include "shell/session_launcher.hpp"

namespace qm::test {
namespace {

const fs::path kSession = fs::path(QM_SOURCE_DIR) / "tools/peersim/demo/session.json";

// A folder that outlives the windows started on it (a restart keeps its data).
struct KeptDir {
  fs::path path = make_temp_dir("road-data");
  ~KeptDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    window_manager();
    before_window();
    start_window(data_.path);
  }
  // What the peers do from the window's very start (a fault in place before its first request).
  virtual void before_window() {}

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
    const fs::path shot = keep_screens(*window_, "road", name);
    ADD_FAILURE() << "the road stopped at step " << name << "; the screen is in " << shot << ", the page beside it";
    return false;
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
  // Clicks as the user does: WebDriver scrolls the element into view and clicks its middle.
  void user_click(const std::string& selector) {
    const std::string session = window_->driver_session_url();
    Json find = {{"using", "css selector"}, {"value", selector}};
    auto found = http_json("POST", session + "/element", &find);
    ASSERT_TRUE(found && (*found)["value"].is_object() && !(*found)["value"].empty()) << "no " << selector;
    const std::string id = (*found)["value"].begin().value().get<std::string>();
    Json none = Json::object();
    auto clicked = http_json("POST", session + "/element/" + id + "/click", &none);
    ASSERT_TRUE(clicked && (*clicked)["value"].is_null()) << "the click on " << selector << " failed: " << (clicked ? json::dump(*clicked) : "");
  }
  int count(const std::string& selector) {
    Json v = window_->exec("return document.querySelectorAll(arguments[0]).length;", {selector});
    return v.is_number_integer() ? v.get<int>() : -1;
  }
  // Every match's text, in document order.
  std::vector<std::string> texts_of(const std::string& selector) {
    Json v = window_->exec("return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent);", {selector});
    std::vector<std::string> out;
    if (v.is_array())
      for (const auto& t : v) out.push_back(t.is_string() ? t.get<std::string>() : std::string());
    return out;
  }
  Json settings_store() {
    auto parsed = json::parse(store_file("settings.json"));
    return parsed ? std::move(parsed).value() : Json();
  }

  // ---- the simulated client's side (peersim's control port) ------------------

  Json client_state() {
    return launcher_.peer("lcu", {{"action", "get"}});
  }
  // The client's request log: "METHOD path" of each request, oldest first.
  std::vector<std::string> client_requests() {
    std::vector<std::string> out;
    for (const auto& e : launcher_.requests("lcu")) out.push_back(e.value("method", "") + " " + e.value("path", ""));
    return out;
  }
  static Json page_named(const Json& state, const std::string& name) {
    if (state.contains("perkPages") && state["perkPages"].is_array())
      for (const auto& p : state["perkPages"])
        if (p.value("name", "") == name) return p;
    return Json::object();
  }

  // ---- the steps (public: the tests list them by address) -----------------------
 public:

  void empty_data_folder() {
    EXPECT_TRUE(window_->wait_for_first_call());
    EXPECT_TRUE(window_wait([&] { return switcher().rfind("unknown Unknown Summoner", 0) == 0; })) << switcher();
    EXPECT_EQ(badge(), "idle Not in game");
    EXPECT_EQ(store_file("accounts.json").find("gameName"), std::string::npos) << store_file("accounts.json");
    EXPECT_FALSE(connected());
  }

  void client_appears() {
    launcher_.play("client-starts");
    EXPECT_TRUE(window_wait([&] { return connected(); })) << "the program did not find the client";
    EXPECT_EQ(attribute("[data-account-switcher]", "data-account-switcher"), "unknown") << "nobody is logged in yet";
  }

  void account_found() {
    launcher_.play("logs-in");
    EXPECT_TRUE(window_wait([&] { return switcher() == "single Player18#X06" || switcher().find("Player18") != std::string::npos; }))
        << switcher();
    EXPECT_TRUE(window_wait([&] { return store_file("accounts.json").find("Player18") != std::string::npos; }))
        << "the account was not saved: " << store_file("accounts.json");
    EXPECT_NE(store_file("accounts.json").find("gUohLL0vY28FgXCm4JOBZnhAPUGt5pqqHGJNpwlU7RVdh2lhExbIA_2nPXNbV4mRXxeaCCSKF-Wmii"),
              std::string::npos);
  }

  void champ_select_entered() {
    mark_page();
    launcher_.play("queue-pops");
    launcher_.play("champion-select");
    EXPECT_TRUE(window_wait([&] { return badge() == "active Champ Select"; })) << badge();
    Json s = snapshot();
    EXPECT_EQ(s.value("phase", ""), "ChampSelect") << json::dump(s);
    EXPECT_EQ(s.value("queueId", 0), 420);
    EXPECT_EQ(s.value("localCellId", -1), 2);
    EXPECT_EQ(s.value("assignedPosition", ""), "middle");
  }

  void champ_select_followed() {
    launcher_.play("hovers");
    EXPECT_TRUE(window_wait([&] { return snapshot().value("championPickIntent", 0) == 103; })) << json::dump(snapshot());
    launcher_.play("bans");
    EXPECT_TRUE(window_wait([&] { return snapshot()["theirTeamBans"].size() == 5; })) << json::dump(snapshot());
    for (const char* s : {"turn-1", "lock-in-1", "turn-2", "lock-in-2", "turn-3-mine", "lock-in-3-mine"}) launcher_.play(s);
    EXPECT_TRUE(window_wait([&] {
      Json s = snapshot();
      return s.value("championId", 0) == 103 && s.value("pickLockedIn", false);
    })) << json::dump(snapshot());
    Json s = snapshot();
    EXPECT_EQ(s["allyPicks"].size(), 2u) << json::dump(s);
    EXPECT_EQ(s["enemyPicks"].size(), 2u);
    for (const char* st : {"turn-4", "lock-in-4", "turn-5", "lock-in-5", "turn-6", "lock-in-6", "finalization"}) launcher_.play(st);
    EXPECT_TRUE(window_wait([&] { return snapshot()["enemyPicks"].size() == 5; })) << json::dump(snapshot());
    EXPECT_EQ(badge(), "active Champ Select");
    EXPECT_TRUE(page_marked()) << "the page was loaded again";
  }

  // Checked on the client's side: its page store and the local player's
  // entry, as the client itself holds them after the automatic import.
  void rune_page_and_spells_arrive() {
    const std::string name = "QUILLMERE \xe2\x80\x94 Ahri";
    EXPECT_TRUE(window_wait([&] { return page_named(client_state(), name).value("current", false); }))
        << json::dump(client_state()["perkPages"]);
    const Json state = client_state();
    const Json page = page_named(state, name);
    // Ahri's build of the statistics relay: Domination with Electrocute, Sorcery second, three shards.
    EXPECT_EQ(page.value("primaryStyleId", 0), 8100) << json::dump(page);
    EXPECT_EQ(page.value("subStyleId", 0), 8200);
    const std::vector<int> perks = page.value("selectedPerkIds", std::vector<int>());
    ASSERT_EQ(perks.size(), 9u) << json::dump(page);
    EXPECT_EQ((std::vector<int>(perks.begin(), perks.begin() + 6)), (std::vector<int>{8112, 8139, 8140, 8135, 8226, 8210}));
    EXPECT_TRUE(page.value("isEditable", false)) << "a page of our own, not a preset overwritten";
    int current = 0;
    for (const auto& p : state["perkPages"]) current += p.value("current", false) ? 1 : 0;
    EXPECT_EQ(current, 1) << json::dump(state["perkPages"]);
    // The player came in with Flash and Teleport; the build gives Flash and Ignite.
    const auto spells = [&] {
      const Json me = client_state()["session"]["myTeam"][2];
      if (!me.is_object()) return std::multiset<int>{};
      return std::multiset<int>{me.value("spell1Id", 0), me.value("spell2Id", 0)};
    };
    EXPECT_TRUE(window_wait([&] { return spells() == std::multiset<int>{4, 14}; })) << json::dump(client_state()["session"]["myTeam"][2]);
    const auto log = client_requests();
    EXPECT_EQ(std::count(log.begin(), log.end(), "PATCH /lol-champ-select/v1/session/my-selection"), 1) << "the spells once";
    EXPECT_EQ(std::count(log.begin(), log.end(), "POST /lol-perks/v1/pages"), 1) << "one page made";
    EXPECT_EQ(attribute("[data-screen]", "data-screen"), "ChampSelectPage");
  }

  // The draft analysis once every pick is locked in: both teams compared,
  // the estimate drawn, and the items against the enemy team offered.
  void draft_panels_fill() {
    EXPECT_TRUE(window_wait([&] { return count("[data-draft-analysis]") == 1; })) << screen();
    const auto teams = [&] { return texts_of("section[aria-label='Team matchup'] section[aria-label]"); };
    EXPECT_TRUE(window_wait([&] {
      const auto t = teams();
      return t.size() == 2 && std::all_of(t.begin(), t.end(), [](const std::string& x) { return x.find("5/5 picks") != std::string::npos; });
    })) << json::dump(Json(teams()));
    EXPECT_EQ(attribute("section[aria-label='Team matchup'] section[aria-label]", "aria-label"), "Your team");
    EXPECT_TRUE(window_wait([&] {
      const auto scores = texts_of("[data-score]");
      return scores.size() == 2 && std::all_of(scores.begin(), scores.end(), [](const std::string& t) {
               return t.find("/100") != std::string::npos;
             });
    })) << json::dump(Json(texts_of("[data-score]")));
    EXPECT_TRUE(window_wait([&] {
      const std::string e = text_of("[data-estimate]");
      return e.rfind("Your team ", 0) == 0 && e.find("% \xc2\xb7 Enemy ") != std::string::npos;
    })) << text_of("[data-estimate]");
    EXPECT_TRUE(window_wait([&] { return count("section[aria-label='Items vs enemy team'] [data-item-option]") > 0; }))
        << text_of("section[aria-label='Items vs enemy team']");
    EXPECT_EQ(count("section[aria-label='Items vs enemy team'] [data-items-message]"), 0)
        << text_of("[data-items-message]");
  }

  void game_starts() {
    launcher_.play("game-starts");
    EXPECT_TRUE(window_wait([&] { return badge() == "active Loading"; })) << badge();
    launcher_.play("in-game");
    EXPECT_TRUE(window_wait([&] { return badge() == "active In Game"; })) << badge();
  }

  void search_player() {
    search("Player 17#X05");
    EXPECT_TRUE(window_wait([&] { return screen() == "SummonerProfilePage"; })) << screen();
    // Found on the platform the relay has the player on, and kept among the recent searches.
    EXPECT_TRUE(window_wait([&] {
      const std::string settings = store_file("settings.json");
      return settings.find("\"gameName\":\"Player 17\"") != std::string::npos && settings.find("\"region\":\"JP1\"") != std::string::npos;
    })) << store_file("settings.json");
  }

  // From the searched player's list of matches to another player of one of them.
  void open_match_participant() {
    EXPECT_TRUE(window_wait([&] { return text_of("[data-riot-id]").find("Player 17") != std::string::npos; })) << text_of("[data-riot-id]");
    EXPECT_TRUE(window_wait([&] { return count("[data-match-list='shown'] [data-match-id]") > 0; }))
        << attribute("[data-match-list]", "data-match-list");
    // The demo's own player is in the ranked match of the list.
    const Json clicked = window_->exec(R"js(
      const link = [...document.querySelectorAll("[data-match-id] a[data-participant='link']")]
        .find((a) => a.textContent.trim() === "Player18");
      if (!link) return null;
      link.scrollIntoView({ block: "center" });
      link.setAttribute("data-road-participant", "");
      return link.closest("[data-match-id]").getAttribute("data-match-id");
    )js");
    ASSERT_TRUE(clicked.is_string()) << "no participant link to Player18: " << json::dump(Json(texts_of("a[data-participant='link']")));
    EXPECT_EQ(clicked.get<std::string>(), "JP1_517549376");
    user_click("[data-road-participant]");
    EXPECT_TRUE(window_wait([&] { return text_of("[data-riot-id]").find("Player18") != std::string::npos; })) << text_of("[data-riot-id]");
    EXPECT_EQ(screen(), "SummonerProfilePage");
    EXPECT_EQ(attribute("[data-screen]", "data-profile-state"), "shown") << "not an error, not \"not found\"";
    EXPECT_TRUE(window_wait([&] { return count("[data-match-list='shown'] [data-match-id='JP1_517549376']") == 1; }))
        << "the same match on the other player's list";
    EXPECT_TRUE(page_marked()) << "the page was loaded again";
  }

  void tier_list_opens() {
    click("a[href='/tierlist']");
    EXPECT_TRUE(window_wait([&] { return screen() == "TierListPage"; })) << screen();
    // Every row of the statistics relay's list (all lanes), Ahri among them.
    EXPECT_TRUE(window_wait([&] { return count("[data-tierlist] tbody tr[data-row]") >= 40; }))
        << count("[data-tierlist] tbody tr[data-row]") << " rows; " << text_of("[data-tierlist] tbody");
    EXPECT_LE(count("[data-tierlist] tbody tr[data-row]"), 60);
    EXPECT_NE(text_of("tr[data-row='ahri/middle']").find("Ahri"), std::string::npos) << text_of("tr[data-row='ahri/middle']");
    EXPECT_EQ(count("[data-tierlist-error]"), 0) << text_of("[data-tierlist-error]");
    EXPECT_EQ(count("[data-row-placeholder]"), 0);
    EXPECT_NE(text_of("[data-tierlist-summary]"), "<none>");
    // Its icon came through the program's static-data cache and the web view drew it (the simulated host's 64 x 64 tile).
    EXPECT_TRUE(window_wait([&] {
      return window_->exec("const i = document.querySelector(\"tr[data-row='ahri/middle'] img\");"
                           "return !!i && i.complete && i.naturalWidth === 64;") == Json(true);
    })) << window_->exec("const i = document.querySelector(\"tr[data-row='ahri/middle'] img\"); return i ? i.outerHTML : null;");
  }

  // A setting changed on the settings page is there again after the window
  // is closed and started again on the same data folder.
  void settings_survive_restart() {
    const std::string toggle = "[role=switch][aria-label='Show build while hovering']";
    click("a[href='/settings']");
    EXPECT_TRUE(window_wait([&] { return screen() == "SettingsPage"; })) << screen();
    ASSERT_EQ(attribute(toggle, "aria-checked"), "false") << "off by default";
    user_click(toggle);
    EXPECT_TRUE(window_wait([&] { return attribute(toggle, "aria-checked") == "true"; }));
    EXPECT_TRUE(window_wait([&] { return settings_store()["champSelect"]["showHoverBuild"] == Json(true); })) << store_file("settings.json");

    window_.reset();  // the driver's session end closes the window as the user's close does
    start_window(data_.path);
    EXPECT_TRUE(window_->wait_for_first_call());
    EXPECT_EQ(settings_store()["champSelect"]["showHoverBuild"], Json(true)) << store_file("settings.json");
    // The recent search and the account are still there, and the client is found again, still in game.
    EXPECT_NE(store_file("settings.json").find("\"gameName\":\"Player 17\""), std::string::npos) << store_file("settings.json");
    EXPECT_TRUE(window_wait([&] { return switcher().find("Player18") != std::string::npos; })) << switcher();
    EXPECT_TRUE(window_wait([&] { return badge() == "active In Game"; })) << badge();
    click("a[href='/settings']");
    EXPECT_TRUE(window_wait([&] { return screen() == "SettingsPage"; })) << screen();
    EXPECT_TRUE(window_wait([&] { return attribute(toggle, "aria-checked") == "true"; })) << attribute(toggle, "aria-checked");
    EXPECT_EQ(attribute("[role=switch][aria-label='Enable auto-import']", "aria-checked"), "true") << "the others untouched";
    mark_page();  // the road goes on in this document
  }

  void game_ends() {
    launcher_.play("game-ends");
    EXPECT_TRUE(window_wait([&] { return badge() == "idle Not in game"; })) << badge();
    launcher_.play("lobby");
  }

  void client_closes() {
    launcher_.play("client-closes");
    EXPECT_TRUE(window_wait([&] { return !connected(); })) << "the program did not see the client go";
    // The saved account stays, shown without its live mark.
    EXPECT_NE(switcher().find("Player18"), std::string::npos) << switcher();
    EXPECT_NE(store_file("accounts.json").find("Player18"), std::string::npos);
    EXPECT_TRUE(page_marked());
  }

  // the launcher first: the window goes before its peers do, and before its data
  SessionLauncher launcher_{kSession};
  KeptDir data_;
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
    EXPECT_TRUE(window_wait([&] { return !connected(); }));
    EXPECT_TRUE(window_wait([&] { return badge() == "idle Not in game"; })) << badge();
    EXPECT_NE(store_file("accounts.json").find("Player18"), std::string::npos);
  });
  if (!killed) return;
  step("client-restarted", [this] {
    // The client comes back on its port, still in champion select.
    launcher_.play_inline({{"client", "start"}});
    EXPECT_TRUE(window_wait([&] { return connected(); }));
    EXPECT_TRUE(window_wait([&] { return badge() == "active Champ Select"; })) << badge();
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
    EXPECT_TRUE(window_wait([&] { return text_of("[role=listbox] [role=alert]") != "<none>"; })) << "no message";
    EXPECT_EQ(screen(), "HomePage");
  });
  if (failed) step("relay-recovered", [this] { search_player(); });
}

// Data Dragon drops every connection from the window's start, so nothing of
// it is in the (fresh) cache.
class RoadWithoutStaticData : public Road {
 protected:
  void before_window() override {
    launcher_.play_inline({{"rules", Json::array({{{"peer", "ddragon"}, {"path_prefix", "/"}, {"fault", "drop"}}})}});
  }

 public:
  // The tier list's row opens the champion page; the statistics relay's part of it is there whatever Data Dragon does.
  void open_ahri() {
    click("a[href='/tierlist']");
    EXPECT_TRUE(window_wait([&] { return count("tr[data-row='ahri/middle']") == 1; })) << screen();
    user_click("tr[data-row='ahri/middle'] td:nth-child(2)");  // a row itself is no click target for the driver
    EXPECT_TRUE(window_wait([&] { return screen() == "ChampionPage"; })) << screen();
    EXPECT_TRUE(window_wait([&] { return count("[data-build-panel]") == 1; })) << text_of("[data-screen]");
    // Her middle-lane win rate in the demo's world, as on the tier list.
    EXPECT_NE(text_of("[data-stats-row]").find("51.57%"), std::string::npos) << text_of("[data-stats-row]");
    EXPECT_EQ(attribute("[data-spell-pair]", "data-spell-pair"), "4,14");
  }
  void open_settings() {
    click("a[href='/settings']");
    EXPECT_TRUE(window_wait([&] { return screen() == "SettingsPage"; })) << screen();
  }
  std::string league_patch() { return text_of("[data-league-patch]"); }
  size_t ddragon_requests() {
    return launcher_.requests("ddragon").size();
  }
};

// What the page has of static data it shows, and it says what is missing: the
// champion page's build with its runes area saying the rune trees could not
// be loaded, spell names from the build, the settings page's patch as a
// dash. Once the host answers again, the same screens fill in without a restart.
TEST_F(RoadWithoutStaticData, StaticDataUnreachableOnColdCache) {
  if (!step("empty-data-folder", [this] { empty_data_folder(); })) return;
  mark_page();
  const bool failing = step("unreachable", [this] {
    open_ahri();
    EXPECT_TRUE(window_wait([&] { return ddragon_requests() > 0; })) << "the program did not try Data Dragon";
    EXPECT_TRUE(window_wait([&] { return count("[data-rune-editor='failed']") == 1; }))
        << "the runes area does not say that the rune trees are missing";
    EXPECT_EQ(count("[data-rune-editor] [data-rune]"), 0);
    EXPECT_NE(attribute("[data-spell-slot='spell2Id']", "aria-label").find("Ignite"), std::string::npos)
        << "the build's own spell name: " << attribute("[data-spell-slot='spell2Id']", "aria-label");
    open_settings();
    // Its two tries (the page's one retry) both fail; it stays a dash.
    EXPECT_TRUE(window_wait([&] { return ddragon_requests() >= 2; })) << ddragon_requests();
    EXPECT_EQ(league_patch(), "\xe2\x80\x94");
  });
  if (!failing) return;
  step("recovered", [this] {
    launcher_.play_inline({{"clear_rules", true}});
    open_ahri();  // leaving the settings page, whose patch is asked again when it opens
    open_settings();
    EXPECT_TRUE(window_wait([&] { return league_patch() == "15.15"; })) << league_patch();
    open_ahri();
    EXPECT_TRUE(window_wait([&] { return count("[data-rune-editor] [data-rune]") > 0; })) << "no rune editor";
    EXPECT_TRUE(page_marked()) << "the page was loaded again";
  });
}

}  // namespace
}  // namespace qm::test
