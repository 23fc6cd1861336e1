// The automatic rune and spell import in the real window: the program
// (WebKitWebDriver through --automation, openbox as the window manager)
// against the simulated peers through tools/peersim/launch.py and the session
// tools/peersim/scenarios/builds-import-session.json. What was written is
// read on the client's side, from the simulator's request log and the
// client's own state; what the page says, from its import badge.
#include <algorithm>

#include "shell/session_launcher.hpp"

namespace qm::test {
namespace {

const fs::path kSession = fs::path(QM_SOURCE_DIR) / "tools/peersim/scenarios/builds-import-session.json";
constexpr const char* kPageName = "QUILLMERE — Ahri";

// What the program wrote into the client: every request but a read.
Json writes(const Json& log) {
  Json out = Json::array();
  for (const auto& r : log) {
    if (r.value("method", "") != "GET") out.push_back(Json{{"method", r["method"]}, {"path", r["path"]}, {"body", r.value("body", "")}});
  }
  return out;
}
Json only(const Json& log, const std::string& method, const std::string& path) {
  Json out = Json::array();
  for (const auto& r : log) {
    if (r["method"] == method && r["path"] == path) out.push_back(r);
  }
  return out;
}
nlohmann::json body_of(const Json& request) { return nlohmann::json::parse(request.value("body", "null"), nullptr, false); }

class ImportWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window_manager();
    WindowOptions o;
    o.env["QUILLMERE_SETTINGS"] = launcher_.settings();
    o.page_clock = true;
    window_ = std::make_unique<Window>(std::move(o));
  }

  // Runs one step; on failure the screen is kept and the test stops there.
  bool step(const std::string& name, const std::function<void()>& fn) {
    fn();
    if (!HasFailure()) return true;
    const fs::path shot = keep_screens(*window_, "import-window", name);
    ADD_FAILURE() << "stopped at step " << name << "; the screen is in " << shot << "\nthe client's writes: "
                  << json::dump(writes(launcher_.requests("lcu")));
    return false;
  }

  std::string attribute(const std::string& selector, const std::string& name) {
    Json v = window_->exec("const e = document.querySelector(arguments[0]); return e ? e.getAttribute(arguments[1]) : null;",
                           {selector, name});
    return v.is_string() ? v.get<std::string>() : std::string("<none>");
  }
  // The route's screen (the page's router keeps its path to itself).
  std::string screen() { return attribute("[data-screen]", "data-screen"); }
  // The import badge's label as it is spoken, "<none>" while the build is not shown.
  std::string badge() {
    const std::string spoken = attribute("[data-import-badge]", "aria-label");
    const std::string lead = "Runes and summoner spells: ";
    return spoken.rfind(lead, 0) == 0 ? spoken.substr(lead.size()) : spoken;
  }
  Json snapshot() {
    Json a = window_->call("lcu_get_champ_select_snapshot");
    return a.is_object() && a.value("ok", false) ? a["value"] : Json();
  }
  bool connected() {
    Json a = window_->call("lcu_is_connected");
    return a.is_object() && a.value("ok", false) && a["value"] == Json(true);
  }
  // The build section's top in the upper half of the scrolled content area.
  bool build_in_view() {
    return window_->exec(R"js(
      const r = document.querySelector("[data-scroll-root]");
      const b = document.querySelector("[data-build-section]");
      if (!r || !b) return false;
      const top = b.getBoundingClientRect().top - r.getBoundingClientRect().top;
      return r.scrollTop > 0 && top >= 0 && top < r.clientHeight / 2;
    )js") == Json(true);
  }
  Json client() { return launcher_.peer("lcu", {{"action", "get"}}); }
  Json own_spells() {
    const Json state = client();
    const Json& team = state["session"]["myTeam"];
    return team.is_array() && team.size() > 2 ? Json::array({team[2]["spell1Id"], team[2]["spell2Id"]}) : Json();
  }

  // The page's calls to the import commands, kept in the page from now on.
  void record_import_calls() {
    window_->exec(R"js(
      window.__importCalls = [];
      document.addEventListener("quillmere:invoke", (e) => {
        const cmd = JSON.parse(e.detail).cmd;
        if (cmd === "lcu_apply_rune_page" || cmd === "lcu_set_my_spells") window.__importCalls.push(cmd);
      });
    )js");
  }
  std::size_t import_calls() { return window_->exec("return window.__importCalls.length;").get<std::size_t>(); }
  // The import calls made after `mark`, read a second past the import's
  // quiet period (500 ms) on the page's clock, paused for it: whatever the
  // page has seen by now and would import on has had its quiet period then.
  // The clock moves on in steps with frames drawn between, so what a step's
  // timers change starts its own wait within the second too.
  Json import_calls_settled(std::size_t mark) {
    window_->frames();
    window_->clock_pause();
    for (int step = 0; step < 3; ++step) {
      window_->clock_tick(500);
      window_->frames();
    }
    Json calls = window_->exec("return window.__importCalls.slice(arguments[0]);", Json::array({mark}));
    window_->clock_resume();
    return calls;
  }

  // ---- the steps (public: the tests list them by address) -------------------------
 public:

  // The client runs from the start; the user is on the tier list when the queue pops.
  void before_champ_select() {
    ASSERT_TRUE(window_->wait_for_first_call());
    EXPECT_TRUE(window_wait([&] { return connected(); })) << "the program did not find the client";
    // Home hands the logged-in player over to their profile first.
    EXPECT_TRUE(window_wait([&] { return screen() == "SummonerProfilePage"; })) << screen();
    window_->exec("document.querySelector(\"a[href='/tierlist']\").click();");
    EXPECT_TRUE(window_wait([&] { return screen() == "TierListPage"; })) << screen();
    record_import_calls();
  }

  void enters() {
    launcher_.play("enter");
    EXPECT_TRUE(window_wait([&] { return screen() == "ChampSelectPage"; })) << screen();
    EXPECT_TRUE(window_wait([&] { return snapshot().value("assignedPosition", "") == "middle"; })) << json::dump(snapshot());
  }

  // The hover imports, although the build stays hidden until lock-in.
  void hover_imports() {
    launcher_.play("hover");
    // In the client: the new page is the current one, and the player's spells are set.
    auto current_pages = [&] {
      std::vector<std::string> names;
      const Json state = client();
      for (const auto& p : state["perkPages"]) {
        if (p.value("current", false)) names.push_back(p.value("name", ""));
      }
      return names;
    };
    EXPECT_TRUE(window_wait([&] { return current_pages() == std::vector<std::string>{kPageName} && json::dump(own_spells()) == "[14,4]"; }))
        << json::dump(client()["perkPages"]) << " " << json::dump(own_spells());
    Json log = launcher_.requests("lcu");
    Json posts = only(log, "POST", "/lol-perks/v1/pages");
    ASSERT_EQ(posts.size(), 1u) << json::dump(writes(log));
    EXPECT_EQ(body_of(posts[0]), nlohmann::json::parse(R"({"name": "QUILLMERE — Ahri", "primaryStyleId": 8100, "subStyleId": 8200,
        "selectedPerkIds": [8112, 8139, 8138, 8106, 8226, 8210, 5008, 5008, 5011]})"));
    EXPECT_EQ(only(log, "PUT", "/lol-perks/v1/currentpage").size(), 1u) << json::dump(writes(log));
    Json patches = only(log, "PATCH", "/lol-champ-select/v1/session/my-selection");
    ASSERT_EQ(patches.size(), 1u) << json::dump(writes(log));
    EXPECT_EQ(body_of(patches[0]), nlohmann::json::parse(R"({"spell1Id": 14, "spell2Id": 4})"));
    EXPECT_EQ(import_calls(), 2u);
  }

  // Locking in shows the build with "Imported" and writes nothing more.
  void lock_in_keeps_the_import() {
    const std::size_t mark = import_calls();
    const std::size_t logged = writes(launcher_.requests("lcu")).size();
    launcher_.play("lock-in");
    EXPECT_TRUE(window_wait([&] { return snapshot().value("pickLockedIn", false); })) << json::dump(snapshot());
    EXPECT_TRUE(window_wait([&] { return badge() == "Imported"; })) << badge();
    EXPECT_EQ(import_calls_settled(mark), Json::array()) << "the page imported again at lock-in";
    EXPECT_EQ(writes(launcher_.requests("lcu")).size(), logged) << json::dump(writes(launcher_.requests("lcu")));
    EXPECT_EQ(badge(), "Imported");
    // And the page has scrolled to the build, which the lock-in revealed below the preview.
    EXPECT_TRUE(window_wait([&] { return build_in_view(); }))
        << json::dump(window_->exec("const r = document.querySelector('[data-scroll-root]'); return [r.scrollTop, "
                                    "document.querySelector('[data-build-section]').getBoundingClientRect().top - "
                                    "r.getBoundingClientRect().top, r.clientHeight];"));
    // The screen is kept for a look once the scroll has come to rest.
    Json last;
    window_wait([&] {
      Json now = window_->exec("return document.querySelector('[data-scroll-root]').scrollTop;");
      const bool rest = now == last;
      last = now;
      return rest;
    });
    keep_screens(*window_, "import-window", "champ-select");
  }

  void game_starts() {
    launcher_.play("game-start");
    EXPECT_TRUE(window_wait([&] { return badge() == "Not imported"; })) << badge();
    launcher_.play("in-progress");
    EXPECT_TRUE(window_wait([&] { return snapshot().value("phase", "") == "InProgress"; })) << json::dump(snapshot());
    EXPECT_EQ(badge(), "Not imported");
    EXPECT_EQ(screen(), "ChampSelectPage");
  }

  // The match ends: back on the tier list, and over the whole match the
  // client saw one page created, made current, and one spell write.
  void match_ends() {
    launcher_.play("end");
    EXPECT_TRUE(window_wait([&] { return screen() == "TierListPage"; })) << screen();
    // The two targets are written independently, so in either order.
    std::vector<std::string> all;
    for (const auto& w : writes(launcher_.requests("lcu"))) all.push_back(w["method"].get<std::string>() + " " + w["path"].get<std::string>());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"PATCH /lol-champ-select/v1/session/my-selection", "POST /lol-perks/v1/pages",
                                             "PUT /lol-perks/v1/currentpage"}));
    EXPECT_EQ(import_calls(), 2u);
  }

  // the launcher first: the window goes before its peers do
  SessionLauncher launcher_{kSession};
  std::unique_ptr<Window> window_;
};

TEST_F(ImportWindow, HoverImportsOnceLockInKeepsItTheGameResetsItTheEndReturns) {
  const std::vector<std::pair<std::string, void (ImportWindow::*)()>> steps = {
      {"before-champ-select", &ImportWindow::before_champ_select},
      {"enters", &ImportWindow::enters},
      {"hover-imports", &ImportWindow::hover_imports},
      {"lock-in", &ImportWindow::lock_in_keeps_the_import},
      {"game-starts", &ImportWindow::game_starts},
      {"match-ends", &ImportWindow::match_ends},
  };
  for (const auto& [name, fn] : steps) {
    if (!step(name, [this, fn = fn] { (this->*fn)(); })) return;
  }
}

// No free rune-page slot: the page says so, no page is created, and the spells are still written.
TEST_F(ImportWindow, NoFreeRunePageStillWritesTheSpells) {
  for (auto fn : {&ImportWindow::before_champ_select, &ImportWindow::enters}) {
    if (!step("before", [this, fn] { (this->*fn)(); })) return;
  }
  step("no-free-page", [this] {
    launcher_.play("no-free-page");
    launcher_.play("hover");
    EXPECT_TRUE(window_wait([&] { return json::dump(own_spells()) == "[14,4]"; })) << json::dump(own_spells());
    launcher_.play("lock-in");
    EXPECT_TRUE(window_wait([&] { return badge() == "No free rune page"; })) << badge();
    Json log = launcher_.requests("lcu");
    EXPECT_EQ(only(log, "POST", "/lol-perks/v1/pages").size(), 0u) << json::dump(writes(log));
    EXPECT_EQ(only(log, "PUT", "/lol-perks/v1/currentpage").size(), 0u) << json::dump(writes(log));
    Json patches = only(log, "PATCH", "/lol-champ-select/v1/session/my-selection");
    ASSERT_EQ(patches.size(), 1u) << json::dump(writes(log));
    EXPECT_EQ(body_of(patches[0]), nlohmann::json::parse(R"({"spell1Id": 14, "spell2Id": 4})"));
    EXPECT_EQ(client()["perkPages"].size(), 2u) << "only the client's presets";
  });
}

}  // namespace
}  // namespace qm::test
