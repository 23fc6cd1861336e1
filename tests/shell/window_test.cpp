// The real desktop program under Xvfb, driven through WebKitWebDriver: the
// window, the security policy, the bridge, the access rules, restart and close.
#include <gtest/gtest.h>

#include <time.h>

#include <regex>

#include "shell/window_harness.hpp"
#include "support/backend_texts.hpp"

namespace qm::test {
namespace {

// The toplevel's X id, found by its class.
std::string toplevel_id() {
  std::string tree = run_capture("DISPLAY=" + x_server().display() + " xwininfo -root -tree");
  std::smatch m;
  static const std::regex line(R"((0x[0-9a-f]+) [^\n]*\("quillmere" "Quillmere"\)\s+(\d+)x(\d+))");
  std::string best;
  for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line); it != std::sregex_iterator(); ++it) {
    if ((*it)[2] != "10") best = (*it)[1];  // GTK's hidden leader window is 10 x 10
  }
  return best;
}

TEST(Window, OpensAt1080x720UndecoratedWithThePageFromMemory) {
  Window w;
  EXPECT_EQ(w.exec("return location.href"), "app://localhost/index.html");
  EXPECT_EQ(w.exec("return document.title"), "Quillmere");
  EXPECT_EQ(w.exec("return document.documentElement.className"), "dark scroll-smooth");

  auto size = w.call("plugin:window|inner_size");
  EXPECT_EQ(plain(size["value"]), plain(Json{{"width", 1080}, {"height", 720}})) << size;
  EXPECT_EQ(w.call("plugin:window|is_decorated")["value"], false);

  const std::string id = toplevel_id();
  ASSERT_FALSE(id.empty());
  const std::string disp = "DISPLAY=" + x_server().display() + " ";
  EXPECT_NE(run_capture(disp + "xwininfo -id " + id).find("Width: 1080"), std::string::npos);
  const std::string props = run_capture(disp + "xprop -id " + id + " WM_NORMAL_HINTS _MOTIF_WM_HINTS");
  EXPECT_NE(props.find("program specified minimum size: 860 by 540"), std::string::npos) << props;
  // Motif hints: the "decorations" flag set, with no decorations.
  EXPECT_NE(props.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0"), std::string::npos) << props;

  // The page has painted by now: its root is up and the start-up splash gone.
  EXPECT_TRUE(window_wait([&] {
    return w.exec("return !!document.querySelector('[data-app-root]') && !document.querySelector('[data-splash]')") ==
           Json(true);
  }));
  EXPECT_EQ(w.exec("return document.querySelector('header[data-drag-region]') !== null"), true);
  // Fonts loaded and two frames drawn before the picture is taken.
  w.exec_async("const done = arguments[0]; document.fonts.ready.then(() => done(true));");
  w.frames();
  const std::string shot = std::string(QM_ARTIFACTS) + "/window.png";
  fs::create_directories(QM_ARTIFACTS);
  // The window's corner shows the page's own dark title bar, no longer the
  // window's colour before the page paints (0a0a0a).
  const auto dark = [](const Rgb& c) { return c.r < 0x40 && c.g < 0x40 && c.b < 0x40; };
  const auto before_page = [](const Rgb& c) { return c.r == 0x0a && c.g == 0x0a && c.b == 0x0a; };
  const Rgb corner = screen_pixel_until(shot, 4, 4, [&](const Rgb& c) { return dark(c) && !before_page(c); });
  EXPECT_FALSE(before_page(corner)) << corner;
  EXPECT_TRUE(dark(corner)) << corner;
}

TEST(Window, SecurityPolicyRefusesInlineScriptAndEval) {
  Window w;
  Json r = w.exec(R"js(
    const s = document.createElement("script");
    s.textContent = "window.__inline = 1";
    document.head.appendChild(s);
    let evalResult, fnResult;
    try { evalResult = eval("40 + 2"); } catch (e) { evalResult = e.name; }
    try { fnResult = new Function("return 42")(); } catch (e) { fnResult = e.name; }
    return { inline: window.__inline === undefined ? "refused" : "ran", evalResult, fnResult };
  )js");
  EXPECT_EQ(plain(r), plain(Json{{"inline", "refused"}, {"evalResult", "EvalError"}, {"fnResult", "EvalError"}}));

  // The header itself: six directives, the script hashes in script-src.
  Json csp = w.exec_async(R"js(
    const done = arguments[0];
    fetch("/index.html").then(r => done(r.headers.get("content-security-policy")), e => done(String(e)));
  )js");
  ASSERT_TRUE(csp.is_string()) << csp;
  const std::string policy = csp.get<std::string>();
  EXPECT_EQ(std::count(policy.begin(), policy.end(), ';'), 5) << policy;
  EXPECT_TRUE(std::regex_search(policy, std::regex("script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+(;|$)"))) << policy;
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
  EXPECT_EQ(policy.find("ws://localhost:1420"), std::string::npos);
}

TEST(Window, BridgeAnswersWithThePlainTextsOfTheDispatcher) {
  Window w;
  struct Case {
    std::string cmd;
    Json args;
    Json expected;  // the whole envelope
  };
  const Case cases[] = {
      {"debug_set_channel", {{"channel", "lcu"}, {"enabled", true}}, {{"ok", true}, {"value", nullptr}}},
      {"debug_set_channel",
       Json::object(),
       {{"ok", false},
        {"error", "invalid args `channel` for command `debug_set_channel`: command debug_set_channel missing "
                  "required key channel"}}},
      {"Debug_set_channel", Json::object(), {{"ok", false}, {"error", "Command Debug_set_channel not found"}}},
      {"debug_set_channel ", Json::object(), {{"ok", false}, {"error", "Command debug_set_channel  not found"}}},
      {"x", Json::object(), {{"ok", false}, {"error", "Command x not found"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(plain(w.call(c.cmd, c.args)), plain(c.expected)) << c.cmd;

  Json typed = w.call("telemetry_set_enabled", {{"enabled", "yes"}});
  EXPECT_EQ(typed["ok"], false);
  EXPECT_EQ(typed["error"].get<std::string>().rfind("invalid args `enabled` for command `telemetry_set_enabled`: ", 0), 0u)
      << typed;
}

TEST(Window, EventsPushedFromAWorkerThreadArriveInOrderBeforeTheAnswer) {
  Window w;
  ASSERT_EQ(w.call("plugin:event|listen", {{"event", "test:burst"}})["ok"], true);
  Json r = w.exec_async(R"js(
    const done = arguments[0];
    const seen = [];
    document.addEventListener("quillmere:event", (e) => {
      const m = JSON.parse(e.detail);
      if (m.event === "test:burst") seen.push(m.payload.seq);
    });
    document.addEventListener("quillmere:reply", function on(e) {
      const m = JSON.parse(e.detail);
      if (m.id !== 77) return;
      done({ answer: m.answer, seenAtAnswer: seen.slice() });
    });
    document.dispatchEvent(new CustomEvent("quillmere:invoke",
      { detail: JSON.stringify({ id: 77, cmd: "plugin:test|emit", args: { event: "test:burst", count: 400 } }) }));
  )js");
  EXPECT_EQ(plain(r["answer"]), plain(Json{{"ok", true}, {"value", 400}}));
  Json expected = Json::array();
  for (int i = 0; i < 400; ++i) expected.push_back(i);
  EXPECT_EQ(r["seenAtAnswer"], expected);

  // Not listened to: not delivered. (The page's own events, such as the
  // watcher's "lcu-status" every few seconds, still come.) Events come
  // before the answer made after them, as just seen: at the answer, any
  // that were delivered are there.
  ASSERT_EQ(w.call("plugin:event|unlisten", {{"event", "test:burst"}})["ok"], true);
  Json quiet = w.exec_async(R"js(
    const done = arguments[0];
    let n = 0;
    document.addEventListener("quillmere:event", (e) => {
      if (JSON.parse(e.detail).event === "test:burst") n++;
    });
    document.addEventListener("quillmere:reply", function on(e) {
      if (JSON.parse(e.detail).id === 78) done(n);
    });
    document.dispatchEvent(new CustomEvent("quillmere:invoke",
      { detail: JSON.stringify({ id: 78, cmd: "plugin:test|emit", args: { event: "test:burst", count: 10 } }) }));
  )js");
  EXPECT_EQ(quiet, 0);
}

TEST(Window, AccessRulesGrantRefuseAndPassTheProgramsOwnCommands) {
  Window w;
  struct Case {
    std::string cmd;
    Json args;
    Json expected;
  };
  auto refused = [](const std::string& c) { return Json{{"ok", false}, {"error", "Command " + c + " not allowed by ACL"}}; };
  const Case cases[] = {
      // Granted and answered by the shell or a plug-in.
      {"plugin:app|version", Json::object(), {{"ok", true}, {"value", "0.3.0"}}},
      {"plugin:window|is_decorated", Json::object(), {{"ok", true}, {"value", false}}},
      {"plugin:event|listen", {{"event", "lcu-status"}}, {{"ok", true}, {"value", nullptr}}},
      {"plugin:store|length",
       {{"rid", 999}},
       {{"ok", false}, {"error", test::backend_text("storeNotOpen")}}},
      // Granted, but no plug-in answers it.
      {"plugin:window|theme", Json::object(), {{"ok", false}, {"error", "Command plugin:window|theme not found"}}},
      // The updater answers, and without an update host in the settings says so.
      {"plugin:updater|check", Json::object(), {{"ok", false}, {"error", "updates are not configured in this build"}}},
      // Refused before any plug-in sees them.
      {"plugin:process|exit", {{"code", 3}}, refused("plugin:process|exit")},
      {"plugin:window|set_size", Json::object(), refused("plugin:window|set_size")},
      {"plugin:window|maximize", Json::object(), refused("plugin:window|maximize")},
      {"plugin:window|set_decorations", {{"decorations", true}}, refused("plugin:window|set_decorations")},
      {"plugin:shell|execute", Json::object(), refused("plugin:shell|execute")},
      {"plugin:app|version|", Json::object(), refused("plugin:app|version|")},
      {"plugin:", Json::object(), refused("plugin:")},
      // The opener checks its own scope.
      {"plugin:opener|open_url",
       {{"url", "file:///etc/passwd"}},
       {{"ok", false}, {"error", "Not allowed to open url file:///etc/passwd"}}},
      {"plugin:opener|open_url",
       {{"url", "javascript:alert(1)"}},
       {{"ok", false}, {"error", "Not allowed to open url javascript:alert(1)"}}},
      // The program's own commands are never looked up in the rules.
      {"telemetry_set_install_id", {{"id", ""}}, {{"ok", true}, {"value", nullptr}}},
  };
  for (const auto& c : cases) EXPECT_EQ(plain(w.call(c.cmd, c.args)), plain(c.expected)) << c.cmd;
  // "exit" was refused: the program still runs, and answers the next call.
  EXPECT_EQ(w.call("plugin:app|version")["value"], "0.3.0");
  EXPECT_FALSE(w.process().wait_for(0ms));
}

TEST(Window, OpenerLaunchesThroughTheDesktopsHandler) {
  // A handler for https links, registered the way a browser is, that only
  // records what it was given.
  const auto home = make_temp_dir("opener");
  const auto log = home / "opened";
  const auto script = home / "fake-browser";
  write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + log.string() + "\n");
  fs::permissions(script, fs::perms::owner_all);
  write_file(home / "data/applications/fake-browser.desktop",
             "[Desktop Entry]\nType=Application\nName=Fake\nExec=" + script.string() +
                 " %u\nMimeType=x-scheme-handler/https;\n");
  write_file(home / "config/mimeapps.list", "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n");
  Window::Config cfg;
  cfg.data_home = home / "data";
  cfg.env = {{"XDG_CONFIG_HOME", (home / "config").string()}, {"XDG_DATA_DIRS", (home / "data").string() + ":/usr/local/share:/usr/share"}};
  Window w(cfg);
  const std::string url = "https://example.org/a?b=c d";
  EXPECT_EQ(plain(w.call("plugin:opener|open_url", {{"url", url}})), plain(Json{{"ok", true}, {"value", nullptr}}));
  EXPECT_TRUE(wait_until([&] { return read_file(log) == url + "\n"; })) << read_file(log);

  // The opener's link rule in the page: a link to a new window goes to the
  // handler, the page stays where it is.
  w.exec(R"js(
    const a = document.createElement("a");
    a.href = "https://example.org/linked";
    a.target = "_blank";
    a.textContent = "link";
    document.body.appendChild(a);
    a.click();
  )js");
  EXPECT_TRUE(wait_until([&] { return read_file(log) == url + "\nhttps://example.org/linked\n"; })) << read_file(log);
  EXPECT_EQ(w.exec("return location.href"), "app://localhost/index.html");
  w.end();
  fs::remove_all(home);
}

TEST(Window, NavigationElsewhereAndNewWindowsAreRefused) {
  Window w;
  Json opened = w.exec(R"js(
    window.__stays = 1;
    const win = window.open("https://example.org/", "_blank");
    location.href = "https://example.org/";
    return win === null;
  )js");
  EXPECT_EQ(opened, true);
  // The program has decided once it says so; the page, told before the
  // driver's next script reaches it, is the same document still.
  EXPECT_TRUE(wait_until([&] { return w.stderr_text().find("[window] refused navigation to https://example.org/") != std::string::npos; }))
      << w.stderr_text();
  EXPECT_EQ(w.exec("return location.href"), "app://localhost/index.html");
  EXPECT_EQ(w.exec("return window.__stays ?? null"), 1);
  // Still the program's page, still answered.
  EXPECT_EQ(w.call("plugin:app|version")["value"], "0.3.0");
  // Another path of the page's own origin is fine: it serves the start page.
  w.exec("location.href = 'app://localhost/settings';");
  EXPECT_TRUE(window_wait([&] { return w.exec("return location.pathname") == Json("/settings"); }));
  EXPECT_TRUE(window_wait([&] { return w.exec("return document.readyState") == Json("complete"); }));
  EXPECT_EQ(w.exec("return document.title"), "Quillmere");
}

TEST(Window, PageFromAnotherOriginHasNoBridgeToTheProgram) {
  const auto data = make_temp_dir("origin");
  const auto page = data / "com.varnel.quillmere/dragon_cache/other.html";
  write_file(page, "<!DOCTYPE html><html><body>another origin</body></html>");
  std::string encoded;
  for (unsigned char c : page.string()) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    encoded += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(buf);
  }
  Window::Config cfg;
  cfg.data_home = data;
  cfg.extra_args = {"--test-start-url=asset://localhost/" + encoded};
  Window w(cfg);
  EXPECT_EQ(w.exec("return location.origin"), "asset://localhost");
  EXPECT_EQ(w.exec("return typeof window.webkit?.messageHandlers?.quillmere"), "undefined");
  // The bridge's own script is not in this page: a press on a drag region,
  // which the bridge takes for itself, is left to the page; and the page's
  // calls go out with no one to take them.
  const std::string probe = R"js(
    const d = document.createElement("div");
    d.setAttribute("data-drag-region", "");
    document.body.appendChild(d);
    const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0 });
    d.dispatchEvent(press);
    d.remove();
    return press.defaultPrevented;
  )js";
  EXPECT_EQ(w.exec(probe), false);
  w.exec(R"js(
    for (const [cmd, args] of [["debug_set_channel", { channel: "lcu", enabled: true }], ["plugin:app|version", {}]]) {
      document.dispatchEvent(new CustomEvent("quillmere:invoke", { detail: JSON.stringify({ id: 1, cmd, args }) }));
    }
  )js");
  // The program's own page, opened after those calls: its first call is the
  // first to reach the program (the page's messages are taken in order), so
  // none of them did. And the bridge is there: it takes the press.
  timespec before{};
  ::clock_gettime(CLOCK_MONOTONIC, &before);
  w.exec("location.href = 'app://localhost/index.html';");
  ASSERT_TRUE(w.wait_for_first_call());
  std::istringstream trace(w.first_call_trace());
  long long pid = 0, at = 0;
  trace >> pid >> at;
  EXPECT_EQ(pid, w.process().pid());
  EXPECT_GT(at, static_cast<long long>(before.tv_sec) * 1000000000LL + before.tv_nsec) << "a call of the other page came first";
  EXPECT_TRUE(window_wait([&] { return w.exec("return location.origin") == Json("app://localhost"); }));
  EXPECT_EQ(w.exec(probe), true);
  w.end();
  fs::remove_all(data);
}

// Links the program just built at `at`: a link, not a copy, where the
// folder allows it.
void place_program(const fs::path& at) {
  std::error_code ec;
  fs::remove(at, ec);
  fs::create_hard_link(QM_DESKTOP_BIN, at, ec);
  if (ec) fs::copy_file(QM_DESKTOP_BIN, at, fs::copy_options::overwrite_existing);
}

// Running, not only a zombie: in a PID namespace whose first process reaps
// no orphans (unshare --fork ctest), an ended orphan stays one.
bool running(pid_t pid) {
  if (::kill(pid, 0) != 0) return false;
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

TEST(Window, RestartComesBackAsANewProcessWithTheStoreWritten) {
  // Run from a place of its own, so that the program file can be replaced
  // under it, as an update does before the page restarts the program.
  fs::create_directories(QM_ARTIFACTS);
  const fs::path installed = fs::path(QM_ARTIFACTS) / "restart" / "quillmere";
  fs::create_directories(installed.parent_path());
  place_program(installed);
  Window::Config cfg;
  cfg.program = installed;
  Window w(cfg);
  ASSERT_TRUE(w.wait_for_first_call());
  place_program(installed);
  auto rid = w.call("plugin:store|load", {{"path", "settings.json"}})["value"];
  // Written 100 ms later, or by the flush before the restart: either way on disk.
  ASSERT_EQ(w.call("plugin:store|set", {{"rid", rid}, {"key", "beforeRestart"}, {"value", 1}})["ok"], true);
  w.send("plugin:process|restart");
  EXPECT_EQ(w.process().wait_for(wait_limit), 0);
  // Beside what the page itself keeps there (its install id).
  auto written = json::parse(read_file(w.app_data() / "settings.json"));
  ASSERT_TRUE(written) << read_file(w.app_data() / "settings.json");
  EXPECT_EQ((*written)["beforeRestart"], 1);

  // The new process makes its own first bridge call.
  pid_t second = 0;
  wait_until([&] {
    std::istringstream lines(w.first_call_trace());
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
      if (++n == 2) second = std::stoi(line);
    }
    return second != 0;
  });
  ASSERT_NE(second, 0) << w.stderr_text();
  EXPECT_NE(second, w.process().pid());
  EXPECT_TRUE(running(second));
  ::kill(second, SIGTERM);
  EXPECT_TRUE(wait_until([&] { return !running(second); }));
  std::error_code ec;
  fs::remove_all(installed.parent_path(), ec);
}

TEST(Window, ClosingTheWindowEndsTheProgramWithZero) {
  Window w;
  // The page does not wait for this answer: the window may be gone first.
  w.send("plugin:window|close");
  EXPECT_EQ(w.process().wait_for(wait_limit), 0);
}

// The web view's own close request, as a WebDriver client sends it, ends the
// program as the user's close does: stores written first.
TEST(Window, TheViewsOwnCloseRequestEndsTheProgramWithTheStoresWritten) {
  Window w;
  ASSERT_TRUE(w.wait_for_first_call());
  // No quiet-period write for this store: only the flush at the end writes it.
  auto rid = w.call("plugin:store|load", {{"path", "closing.json"}, {"options", {{"autoSave", false}}}})["value"];
  ASSERT_EQ(w.call("plugin:store|set", {{"rid", rid}, {"key", "beforeClose"}, {"value", 7}})["ok"], true);
  w.close_from_driver();
  EXPECT_EQ(w.process().wait_for(wait_limit), 0);
  auto written = json::parse(read_file(w.app_data() / "closing.json"));
  ASSERT_TRUE(written) << read_file(w.app_data() / "closing.json");
  EXPECT_EQ((*written)["beforeClose"], 7);
}

}  // namespace
}  // namespace qm::test
