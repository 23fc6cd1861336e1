// The undecorated window under a real window manager (openbox) with the real
// pointer (xdotool): the title bar's background moves the window and nothing
// else in it does, a click after a move reaches the page, a double press
// maximises and restores, the edges and corners resize down to the minimum,
// and GTK's animation setting reaches the page.
#include <gtest/gtest.h>

#include <regex>

#include "shell/window_harness.hpp"

namespace qm::test {
namespace {

std::string on_display(const std::string& command) {
  return run_capture("DISPLAY=" + x_server().display() + " " + command + " 2>&1");
}

// One openbox on the test program's X server, found and ended by its pid.
class WindowManager {
 public:
  WindowManager() {
    dir_ = make_temp_dir("openbox");
    proc_ = Process({"/usr/bin/openbox", "--sm-disable"},
                    {{"DISPLAY", x_server().display()}, {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                     {"HOME", dir_.string()}},
                    dir_ / "out", dir_ / "err");
    // Ready once it has claimed the screen.
    for (int i = 0; i < 300; ++i) {
      if (on_display("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) return;
      std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("openbox did not start: " + read_file(dir_ / "err"));
  }
  ~WindowManager() {
    proc_.stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  fs::path dir_;
  Process proc_;
};

void window_manager() {
  static WindowManager wm;  // ended when the test program exits
}

// The toplevel's X id, found by its class.
std::string toplevel_id() {
  std::string tree = on_display("xwininfo -root -tree");
  static const std::regex line(R"((0x[0-9a-f]+) [^\n]*\("quillmere" "Quillmere"\)\s+(\d+)x(\d+))");
  std::string best;
  for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line); it != std::sregex_iterator(); ++it) {
    if ((*it)[2] != "10") best = (*it)[1];  // GTK's hidden leader window is 10 x 10
  }
  return best;
}

struct Geometry {
  int x = -1, y = -1, width = -1, height = -1;
  bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Geometry& g) {
  return os << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

Geometry geometry(const std::string& id) {
  const std::string info = on_display("xwininfo -id " + id);
  Geometry g;
  std::smatch m;
  if (std::regex_search(info, m, std::regex(R"(Absolute upper-left X:\s+(-?\d+))"))) g.x = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex(R"(Absolute upper-left Y:\s+(-?\d+))"))) g.y = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex(R"(Width:\s+(\d+))"))) g.width = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex(R"(Height:\s+(\d+))"))) g.height = std::stoi(m[1]);
  return g;
}

Geometry geometry_until(const std::string& id, const std::function<bool(const Geometry&)>& ok,
                        std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  Geometry g = geometry(id);
  while (!ok(g) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
    g = geometry(id);
  }
  return g;
}

void pointer(const std::string& args) { on_display("xdotool " + args); }

// A window on a real window manager, its page drawn and its title bar there.
struct Framed {
  explicit Framed(Window::Config cfg = {}) : w((window_manager(), std::move(cfg))) {
    for (int i = 0; i < 400 && w.exec("return !!document.querySelector('[data-title-bar]') && "
                                      "!document.querySelector('[data-splash]')") != true;
         ++i) {
      std::this_thread::sleep_for(50ms);
    }
    for (int i = 0; i < 200 && (id = toplevel_id()).empty(); ++i) std::this_thread::sleep_for(50ms);
    if (id.empty()) throw std::runtime_error("no toplevel");
    // Mapped and placed by the window manager.
    geometry_until(id, [](const Geometry& g) { return g.width == 1080; });
  }

  // The centre of the element `selector` on the screen.
  std::pair<int, int> centre_of(const std::string& selector) {
    Json r = w.exec("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                    "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];",
                    Json::array({selector}));
    const Geometry g = geometry(id);
    return {g.x + r[0].get<int>(), g.y + r[1].get<int>()};
  }

  // A point of the bar's own background, to the right of the left group.
  std::pair<int, int> bar_background() {
    Json p = w.exec(R"js(
      const left = document.querySelector("[data-left-group]").getBoundingClientRect();
      const x = Math.round(left.right + 24), y = 17;
      return [x, y, document.elementFromPoint(x, y).hasAttribute("data-drag-region")];
    )js");
    EXPECT_EQ(p[2], true) << p;
    const Geometry g = geometry(id);
    return {g.x + p[0].get<int>(), g.y + p[1].get<int>()};
  }

  // Presses at (x, y), and moves the pointer in small steps, `dx`, `dy` in
  // all, while the button is held; then releases.
  void press_and_move(std::pair<int, int> at, int dx, int dy) {
    pointer("mousemove " + std::to_string(at.first) + " " + std::to_string(at.second));
    pointer("mousedown 1");
    for (int i = 0; i < 12; ++i) {
      pointer("mousemove_relative -- " + std::to_string(dx / 12) + " " + std::to_string(dy / 12));
      std::this_thread::sleep_for(60ms);
    }
    pointer("mouseup 1");
  }

  void shot(const std::string& name) {
    fs::create_directories(QM_ARTIFACTS);
    on_display("import -window root " + std::string(QM_ARTIFACTS) + "/" + name);
  }

  Window w;
  std::string id;
};

TEST(WindowFrame, TheBarsBackgroundMovesTheWindowAndTheNextClickReachesTheSearchField) {
  Framed f;
  const Geometry start = geometry(f.id);

  // Held and moved: the window follows the pointer, by as much as it moved.
  const auto bar = f.bar_background();
  pointer("mousemove " + std::to_string(bar.first) + " " + std::to_string(bar.second));
  pointer("mousedown 1");
  Geometry moving = start;
  for (int i = 0; i < 100 && moving == start; ++i) {
    pointer("mousemove_relative -- 2 1");
    moving = geometry_until(f.id, [&](const Geometry& g) { return !(g == start); }, 300ms);
  }
  ASSERT_FALSE(moving == start) << "the window never followed the pointer";
  for (int i = 0; i < 10; ++i) pointer("mousemove_relative -- 10 6");
  pointer("mouseup 1");
  // The window manager follows from where its grab began, a little after the
  // press: most of the way, not to the pixel.
  const Geometry moved = geometry_until(f.id, [&](const Geometry& g) { return g.x >= start.x + 80; });
  EXPECT_GE(moved.x, start.x + 80) << moved;
  EXPECT_GE(moved.y, start.y + 40) << moved;
  EXPECT_EQ(moved.width, 1080);

  // Released: the pointer goes on alone.
  for (int i = 0; i < 5; ++i) pointer("mousemove_relative -- 20 10");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(geometry(f.id), moved);

  // The first click after the move reaches the field: the page did not take
  // it for the end of a drag.
  const auto field = f.centre_of("[data-search-box] input");
  pointer("mousemove " + std::to_string(field.first) + " " + std::to_string(field.second) + " click 1");
  Json focused;
  for (int i = 0; i < 100 && (focused = f.w.exec("return document.activeElement?.matches('[data-search-box] input')")) != true; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(focused, true);
  pointer("type ahri");
  Json typed;
  for (int i = 0; i < 100 && (typed = f.w.exec("return document.querySelector('[data-search-box] input').value")) != "ahri"; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(typed, "ahri");
  pointer("key Escape");

  // Presses on the bar's controls move nothing.
  const Geometry here = geometry(f.id);
  for (const char* control : {"[data-search-box] input", "[data-left-group]", "[data-window-controls] button",
                              "[data-centre-group] button"}) {
    f.press_and_move(f.centre_of(control), 72, 48);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(geometry(f.id), here) << control;
  }
  EXPECT_EQ(f.w.call("plugin:window|is_maximized")["value"], false);
  f.shot("frame-1080.png");
}

TEST(WindowFrame, AQuickClickOnTheBarLeavesTheWindowStill) {
  Framed f;
  const Geometry start = geometry(f.id);
  const auto bar = f.bar_background();
  for (int round = 0; round < 3; ++round) {
    pointer("mousemove " + std::to_string(bar.first) + " " + std::to_string(bar.second) + " click 1");
    // Whenever the page's call arrives, it finds the press released: the
    // window does not stick to the pointer.
    std::this_thread::sleep_for(600ms);
    for (int i = 0; i < 5; ++i) pointer("mousemove_relative -- 15 9");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(geometry(f.id), start) << "round " << round;
  }
  // And the page still takes the next click as a click.
  const auto field = f.centre_of("[data-search-box] input");
  pointer("mousemove " + std::to_string(field.first) + " " + std::to_string(field.second) + " click 1");
  Json focused;
  for (int i = 0; i < 100 && (focused = f.w.exec("return document.activeElement?.matches('[data-search-box] input')")) != true; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(focused, true);
}

TEST(WindowFrame, ADoublePressMaximisesAndTheNextRestoresSizeAndPlace) {
  Framed f;
  const Geometry start = geometry(f.id);
  const auto bar = f.bar_background();
  pointer("mousemove " + std::to_string(bar.first) + " " + std::to_string(bar.second) + " click --repeat 2 --delay 80 1");
  const Geometry full = geometry_until(f.id, [](const Geometry& g) { return g.width == 1280; });
  EXPECT_EQ(full, (Geometry{0, 0, 1280, 800}));
  EXPECT_EQ(f.w.call("plugin:window|is_maximized")["value"], true);

  // Maximised, the edges are the page's: a press there resizes nothing.
  pointer("mousemove 1278 400 mousedown 1");
  for (int i = 0; i < 6; ++i) pointer("mousemove_relative -- -40 0");
  pointer("mouseup 1");
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(geometry(f.id), full);

  const auto again = f.bar_background();
  pointer("mousemove " + std::to_string(again.first) + " " + std::to_string(again.second) + " click --repeat 2 --delay 80 1");
  const Geometry back = geometry_until(f.id, [](const Geometry& g) { return g.width == 1080; });
  EXPECT_EQ(back, start);
  EXPECT_EQ(plain(f.w.call("plugin:window|inner_size")["value"]), plain(Json{{"width", 1080}, {"height", 720}}));
  EXPECT_EQ(f.w.call("plugin:window|is_maximized")["value"], false);
  f.shot("frame-1080.png");
}

TEST(WindowFrame, EdgesAndCornersResizeDownToTheMinimumAndTheNextStartIsAsConfigured) {
  const auto data = make_temp_dir("frame-data");
  Window::Config cfg;
  cfg.data_home = data;
  {
    Framed f(cfg);
    const Geometry start = geometry(f.id);
    // The right edge, pulled far to the left: the width stops at 860.
    pointer("mousemove " + std::to_string(start.x + start.width - 2) + " " + std::to_string(start.y + 300) +
            " mousedown 1");
    for (int i = 0; i < 15; ++i) {
      pointer("mousemove_relative -- -25 0");
      std::this_thread::sleep_for(30ms);
    }
    pointer("mouseup 1");
    Geometry narrow = geometry_until(f.id, [](const Geometry& g) { return g.width == 860; });
    EXPECT_EQ(narrow.width, 860) << narrow;
    EXPECT_EQ(narrow.height, 720);
    EXPECT_EQ(narrow.x, start.x);

    // The bottom-left corner, pulled up and right: both stop at the minimum.
    pointer("mousemove " + std::to_string(narrow.x + 3) + " " + std::to_string(narrow.y + narrow.height - 3) +
            " mousedown 1");
    for (int i = 0; i < 15; ++i) {
      pointer("mousemove_relative -- 20 -20");
      std::this_thread::sleep_for(30ms);
    }
    pointer("mouseup 1");
    const Geometry small = geometry_until(f.id, [](const Geometry& g) { return g.height == 540; });
    EXPECT_EQ(small.width, 860) << small;
    EXPECT_EQ(small.height, 540) << small;
    EXPECT_EQ(small.y, narrow.y);
    EXPECT_EQ(plain(f.w.call("plugin:window|inner_size")["value"]), plain(Json{{"width", 860}, {"height", 540}}));

    // Grown again from the top edge.
    pointer("mousemove " + std::to_string(small.x + 400) + " " + std::to_string(small.y + 1) + " mousedown 1");
    for (int i = 0; i < 5; ++i) {
      pointer("mousemove_relative -- 0 -10");
      std::this_thread::sleep_for(30ms);
    }
    pointer("mouseup 1");
    const Geometry taller = geometry_until(f.id, [](const Geometry& g) { return g.height > 540; });
    EXPECT_GT(taller.height, 540) << taller;
    EXPECT_LT(taller.y, small.y);

    f.w.exec_async("const done = arguments[0]; document.fonts.ready.then(() => setTimeout(done, 300));");
    f.shot("frame-860.png");
    try {
      f.w.call("plugin:window|close", Json::object(), 1000);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(f.w.process().wait_for(10s), 0);
  }
  // Nothing of the last run's size is kept.
  Framed again(cfg);
  EXPECT_EQ(geometry(again.id).width, 1080);
  EXPECT_EQ(plain(again.w.call("plugin:window|inner_size")["value"]), plain(Json{{"width", 1080}, {"height", 720}}));
  fs::remove_all(data);
}

TEST(WindowFrame, GtksAnimationSettingReachesThePagesReducedMotion) {
  struct Case {
    const char* settings;  // gtk-3.0/settings.ini, or none
    bool reduced;
  };
  const Case cases[] = {{nullptr, false}, {"[Settings]\ngtk-enable-animations=false\n", true}};
  for (const auto& c : cases) {
    const auto config = make_temp_dir("gtk-config");
    if (c.settings) write_file(config / "gtk-3.0/settings.ini", c.settings);
    Window::Config cfg;
    cfg.env = {{"XDG_CONFIG_HOME", config.string()}};
    Window w(cfg);
    EXPECT_EQ(w.exec("return matchMedia('(prefers-reduced-motion: reduce)').matches"), c.reduced)
        << (c.settings ? c.settings : "default");
    fs::remove_all(config);
  }
}

}  // namespace
}  // namespace qm::test
