// The page's runtime in the real program under Xvfb: its start, its splash
// and root, the League client status events, the settings file written
// through the store plug-in, and the analytics relay handed to the page.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/window_harness.hpp"
#include "support/peersim.hpp"

namespace qm::test {
namespace {

// Polls `script` in the page until it returns `expected`.
bool page_reaches(Window& w, const std::string& script, const Json& expected) {
  return window_wait([&] { return w.exec(script) == expected; });
}

constexpr const char* splash_phase = "return document.querySelector('[data-splash]')?.dataset.splash ?? null";

TEST(PageRuntime, StartsShowsItsSplashAndRootFollowsTheClientAndWritesItsSettings) {
  Window::Config cfg;
  cfg.page_clock = true;
  Window w(cfg);
  ASSERT_TRUE(w.wait_for_first_call());

  // The root and its frame: title bar with its drag region, navigation, the
  // home route's frame.
  ASSERT_TRUE(page_reaches(w, "return !!document.querySelector('[data-app-root] [data-screen=\"HomePage\"]')", true));
  EXPECT_EQ(w.exec("return document.querySelector('header[data-drag-region]') !== null"), true);
  EXPECT_EQ(w.exec("return [...document.querySelectorAll('nav a')].map(a => a.textContent.trim())"),
            Json::array({"Tier List", "Settings"}));

  // The install id goes to "settings.json" through the store plug-in and is
  // saved at once.
  const fs::path settings = w.app_data() / "settings.json";
  wait_until([&] { return json::parse(read_file(settings)).ok(); });
  auto stored = json::parse(read_file(settings));
  ASSERT_TRUE(stored) << read_file(settings);
  ASSERT_TRUE(stored->contains("telemetry.install_id")) << read_file(settings);
  EXPECT_TRUE(std::regex_match((*stored)["telemetry.install_id"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));

  // "lcu-status": the watcher pushes it on every pass; the page's connection
  // flag follows whatever the program says. (Other programs on this machine
  // may run a simulated League client, so the value itself is not assumed.)
  w.exec(R"js(
    window.lcuEvents = [];
    document.addEventListener("quillmere:event", (e) => {
      const m = JSON.parse(e.detail);
      if (m.event === "lcu-status") window.lcuEvents.push(m.payload);
    });
  )js");
  const std::string follows =
      "const e = window.lcuEvents; return e.length >= arguments[0] && "
      "document.documentElement.dataset.lcuConnected === String(e[e.length - 1]);";
  // (How often the watcher passes is its own tests' rule.)
  auto follows_after = [&](int events) { return window_wait([&] { return w.exec(follows, Json::array({events})) == true; }); };
  ASSERT_TRUE(follows_after(1)) << "no watcher pass";
  const bool seen = w.exec("return window.lcuEvents[window.lcuEvents.length - 1]").get<bool>();
  // The opposite value, as an event: the flag follows it, then the
  // watcher's next pass.
  ASSERT_EQ(w.call("plugin:event|emit", {{"event", "lcu-status"}, {"payload", !seen}})["ok"], true);
  EXPECT_TRUE(page_reaches(w, "return document.documentElement.dataset.lcuConnected", seen ? "false" : "true"));
  const int count = static_cast<int>(w.exec("return window.lcuEvents.length").get<int>());
  EXPECT_TRUE(follows_after(count + 1)) << "the watcher's own event";
  EXPECT_EQ(w.exec("return document.documentElement.dataset.champSelectPhase ?? null"), "None");

  // The splash of a fresh start, on the page's clock paused from the new
  // document's first script: shown at once with its two rules' timers (at
  // least 1.2 s, at most 3 s) running from the start.
  w.exec("window.name = 'qm.test.clock=paused'; location.reload();");
  ASSERT_TRUE(window_wait([&] { return w.clock_paused(); })) << "the page did not start again";
  ASSERT_TRUE(page_reaches(w, splash_phase, "in"));
  const double start = w.clock_now();
  ASSERT_TRUE(window_wait([&] { return w.clock_held(1200).has_value(); })) << "no 1.2 s timer";
  EXPECT_EQ(*w.clock_held(1200), start + 1200);
  EXPECT_EQ(w.clock_held(3000), start + 3000);
  // The page is ready a frame after its first drawing (no timer of its
  // own); the splash waits for its least time even so.
  w.frames();
  w.clock_tick(1199);
  w.frames();
  EXPECT_EQ(w.exec(splash_phase), "in") << "at 1199 ms";
  // Held there, the splash shows the crest in the middle of the window
  // (white chevron).
  fs::create_directories(QM_ARTIFACTS);
  const std::string splash = std::string(QM_ARTIFACTS) + "/page-splash.png";
  const auto bright = [](const Rgb& c) { return std::max({c.r, c.g, c.b}) > 200; };
  const Rgb centre = screen_pixel_until(splash, 540, 300, bright);
  EXPECT_TRUE(bright(centre)) << centre;
  // At 1200 ms it fades, well before its 3 s fallback, for 220 ms.
  w.clock_tick(1);
  EXPECT_TRUE(page_reaches(w, splash_phase, "out")) << "at 1200 ms";
  ASSERT_TRUE(window_wait([&] { return w.clock_held(220).has_value(); })) << "no fade timer";
  const double faded = *w.clock_held(220);
  EXPECT_EQ(faded, start + 1200 + 220);
  w.clock_tick(faded - w.clock_now() - 1);
  w.frames();
  EXPECT_EQ(w.exec(splash_phase), "out") << "1 ms before the fade's end";
  w.clock_tick(1);
  EXPECT_TRUE(page_reaches(w, "return document.querySelector('[data-splash]') === null", true)) << "at the fade's end";
  w.clock_resume();

  // The root has no crest there; both are painted in the theme's dark colours.
  const std::string root = std::string(QM_ARTIFACTS) + "/page-root.png";
  const auto dark = [](const Rgb& c) { return std::max({c.r, c.g, c.b}) < 0x40; };
  const Rgb middle = screen_pixel_until(root, 540, 300, dark);
  EXPECT_TRUE(dark(middle)) << middle;
  const Rgb edge = screen_pixel_until(root, 4, 40, dark);
  EXPECT_TRUE(dark(edge)) << edge;
}

TEST(PageRuntime, WithTheSimulatedClientSavesTheAccountAndFollowsChampionSelect) {
  Peersim sim({"--peer", "lcu", "--quiet", "--lcu-process", "--lcu-scenario",
               std::string(QM_SOURCE_DIR) + "/tools/peersim/scenarios/lcu-champ-select.json"});
  const auto home = make_temp_dir("page-lcu");
  write_file(home / "settings.json", json::dump(Json{{"lcu_root_certificate", sim.ca_pem()}}));
  Window::Config cfg;
  cfg.env = {{"QUILLMERE_SETTINGS", (home / "settings.json").string()}};
  Window w(cfg);

  EXPECT_TRUE(page_reaches(w, "return document.documentElement.dataset.lcuConnected ?? null", "true"));
  EXPECT_TRUE(page_reaches(w, "return document.documentElement.dataset.champSelectPhase ?? null", "ChampSelect"));

  // The account sync saves the logged-in player under the client's platform
  // id and makes it current, through the store plug-in.
  const fs::path accounts = w.app_data() / "accounts.json";
  std::optional<Json> saved;
  wait_until([&] {
    auto parsed = json::parse(read_file(accounts));
    if (!parsed || !parsed->contains("currentPuuid")) return false;
    saved = std::move(parsed).value();
    return true;
  });
  ASSERT_TRUE(saved) << read_file(accounts);
  const std::string puuid = "6f1c2b1e-8d4a-5f3e-9a7b-2c5d8e1f4a60";
  EXPECT_EQ((*saved)["currentPuuid"], puuid);
  ASSERT_EQ((*saved)["accounts"].size(), 1u) << json::dump(*saved);
  Json account = (*saved)["accounts"][0];
  EXPECT_TRUE(account["lastSeenAt"].is_number_integer());
  account.erase("lastSeenAt");
  EXPECT_EQ(plain(account), plain(Json{{"puuid", puuid},
                                       {"gameName", "Blue Heron"},
                                       {"tagLine", "EUW"},
                                       {"region", "EUW1"},
                                       {"profileIconId", 29},
                                       {"summonerLevel", 187}}));
  fs::remove_all(home);
}

TEST(PageRuntime, GetsTheAnalyticsRelayOnlyWhenOneIsConfigured) {
  const auto home = make_temp_dir("analytics-config");
  write_file(home / "settings.json",
             R"({"analytics_host": "https://127.0.0.1:9", "analytics_project_key": "phc_window_test"})");
  {
    Window::Config cfg;
    cfg.env = {{"QUILLMERE_SETTINGS", (home / "settings.json").string()}};
    Window w(cfg);
    EXPECT_EQ(plain(w.call("telemetry_get_page_config")),
              plain(Json{{"ok", true}, {"value", {{"host", "https://127.0.0.1:9"}, {"projectKey", "phc_window_test"}}}}));
  }
  {
    Window w;
    EXPECT_EQ(plain(w.call("telemetry_get_page_config")), plain(Json{{"ok", true}, {"value", nullptr}}));
  }
  fs::remove_all(home);
}

}  // namespace
}  // namespace qm::test
