// The undecorated window under a real window manager (openbox) with the real
// pointer (xdotool): the title bar's background moves the window and nothing
// else in it does, a click after a move reaches the page, a double press
// maximises and restores, the edges and corners resize down to the minimum,
// and GTK's animation setting reaches the page.
//
// Whether the window manager has the pointer is read from the page: while
// it moves or resizes the window, the page sees no motion; once the page has
// seen the pointer where it was sent, nothing else has it.
#include <gtest/gtest.h>

#include <regex>

#include "shell/window_harness.hpp"

namespace qm::test {
namespace {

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

// The window's geometry once `ok` holds (the last one read if it never does).
Geometry geometry_until(const std::string& id, const std::function<bool(const Geometry&)>& ok) {
  Geometry g;
  window_wait([&] { return ok(g = geometry(id)); });
  return g;
}

using Point = std::pair<int, int>;
Point operator+(Point a, Point b) { return {a.first + b.first, a.second + b.second}; }

void pointer(const std::string& args) { on_display("xdotool " + args); }
void pointer_to(Point p) { pointer("mousemove " + std::to_string(p.first) + " " + std::to_string(p.second)); }

// Counts the page's pointer events and keeps the last of each kind, in the
// view's coordinates; a listener that comes first, so nothing of the page
// hides an event from it.
constexpr const char* pointer_log = R"js(
  window.__pointer = { n: 0 };
  for (const type of ["mousedown", "mousemove", "mouseup"]) {
    window.addEventListener(type, (e) => {
      window.__pointer[type] = { x: e.clientX, y: e.clientY, n: ++window.__pointer.n };
    }, true);
  }
)js";

// A window on a real window manager, its page drawn and its title bar there.
struct Framed {
  explicit Framed(Window::Config cfg = {}) : w((window_manager(), std::move(cfg))) {
    const bool drawn = window_wait([&] {
      return w.exec("return !!document.querySelector('[data-title-bar]') && !document.querySelector('[data-splash]')") ==
             Json(true);
    });
    if (!drawn) throw std::runtime_error("the page never showed its title bar without the splash");
    if (!window_wait([&] { return !(id = toplevel_id()).empty(); })) throw std::runtime_error("no toplevel");
    // Mapped and placed by the window manager.
    geometry_until(id, [](const Geometry& g) { return g.width == 1080; });
    w.exec(pointer_log);
  }

  // The centre of the element `selector` on the screen.
  Point centre_of(const std::string& selector) {
    Json r = w.exec("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                    "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];",
                    Json::array({selector}));
    const Geometry g = geometry(id);
    return {g.x + r[0].get<int>(), g.y + r[1].get<int>()};
  }

  // A point of the bar's own background, to the right of the left group.
  Point bar_background() {
    Json p = w.exec(R"js(
      const left = document.querySelector("[data-left-group]").getBoundingClientRect();
      const x = Math.round(left.right + 24), y = 17;
      return [x, y, document.elementFromPoint(x, y).hasAttribute("data-drag-region")];
    )js");
    EXPECT_EQ(p[2], true) << p;
    const Geometry g = geometry(id);
    return {g.x + p[0].get<int>(), g.y + p[1].get<int>()};
  }

  // The number of pointer events the page has seen so far.
  int seen() { return w.exec("return window.__pointer.n;").get<int>(); }
  // Whether the point `at` of the screen lies on a disabled control, which
  // the page gets no pointer event on.
  bool on_disabled(Point at) {
    const Geometry g = geometry(id);
    return w.exec("return !!document.elementFromPoint(arguments[0], arguments[1])?.closest(':disabled');",
                  Json::array({at.first - g.x, at.second - g.y})) == Json(true);
  }
  // Waits until the page has seen, after event number `after`, a `type` event
  // with the pointer at `at` on the screen.
  bool page_saw(const std::string& type, Point at, int after) {
    return window_wait([&] {
      const Geometry g = geometry(id);
      const Json e = w.exec("return window.__pointer[arguments[0]] ?? null;", Json::array({type}));
      return e.is_object() && e["n"].get<int>() > after && e["x"] == Json(at.first - g.x) &&
             e["y"] == Json(at.second - g.y);
    });
  }

  // Presses at `at` and moves the pointer in twelve steps, `by` in all, while
  // the button is held; then releases. True once the page has seen the
  // press (unless it lies on a disabled control, which gets no events), the
  // last step and the release: had the press let the window manager take
  // the pointer, the page would have seen no more of it. What an earlier
  // pull selected is let go first: a press on a selection drags it, and the
  // page sees no more of that pointer until the drop.
  bool press_and_move(Point at, Point by) {
    w.exec("getSelection()?.removeAllRanges();");
    int mark = seen();
    pointer_to(at);
    pointer("mousedown 1");
    if (!on_disabled(at) && !page_saw("mousedown", at, mark)) return false;
    // Whatever the press asked of the program has been handled by the time
    // a later call is answered: the page's calls are taken in order.
    w.call("plugin:window|is_maximized");
    mark = seen();
    for (int i = 1; i <= 12; ++i) pointer_to(at + Point{by.first * i / 12, by.second * i / 12});
    if (!on_disabled(at + by) && !page_saw("mousemove", at + by, mark)) return false;
    mark = seen();
    pointer("mouseup 1");
    return page_saw("mouseup", at + by, mark);
  }

  // Holds the button at `at` and nudges the pointer by `nudge` and back
  // until the window changes: the window manager takes the pointer a little
  // after the press (the program asks it to). The geometry it changed to.
  Geometry hold_until_taken(Point at, Point nudge, const Geometry& before) {
    pointer_to(at);
    pointer("mousedown 1");
    bool out = false;
    Geometry g = before;
    window_wait([&] {
      out = !out;
      pointer_to(out ? at + nudge : at);
      g = geometry(id);
      return !(g == before);
    });
    return g;
  }

  // Sends the pointer to `p` (inside the window) and waits until the page
  // has it there: the window manager has let go of it.
  bool pointer_back(Point p) {
    const int mark = seen();
    pointer_to(p);
    return page_saw("mousemove", p, mark);
  }

  // The page's fonts and two more frames drawn, then the screen kept.
  void shot(const std::string& name) {
    w.exec_async("const done = arguments[0]; document.fonts.ready.then(() => done(true));");
    w.frames();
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
  const Point bar = f.bar_background();
  const Geometry moving = f.hold_until_taken(bar, {2, 1}, start);
  ASSERT_FALSE(moving == start) << "the window never followed the pointer";
  for (int i = 1; i <= 10; ++i) pointer_to(bar + Point{10 * i, 6 * i});
  pointer("mouseup 1");
  // The window manager follows from where its grab began, a little after the
  // press: most of the way, not to the pixel.
  const Geometry moved = geometry_until(f.id, [&](const Geometry& g) { return g.x >= start.x + 80; });
  EXPECT_GE(moved.x, start.x + 80) << moved;
  EXPECT_GE(moved.y, start.y + 40) << moved;
  EXPECT_EQ(moved.width, 1080);

  // Released: the pointer goes on alone, back in the page.
  EXPECT_TRUE(f.pointer_back(bar + Point{200, 110})) << "the window kept the pointer after the release";
  EXPECT_EQ(geometry(f.id), moved);

  // The first click after the move reaches the field: the page did not take
  // it for the end of a drag.
  const Point field = f.centre_of("[data-search-box] input");
  pointer("mousemove " + std::to_string(field.first) + " " + std::to_string(field.second) + " click 1");
  EXPECT_TRUE(window_wait([&] { return f.w.exec("return document.activeElement?.matches('[data-search-box] input')") == Json(true); }));
  pointer("type ahri");
  EXPECT_TRUE(window_wait([&] { return f.w.exec("return document.querySelector('[data-search-box] input').value") == Json("ahri"); }))
      << f.w.exec("return document.querySelector('[data-search-box] input').value");
  pointer("key Escape");

  // Presses on the bar's controls move nothing: the page has every step of
  // the pointer while the button is held.
  const Geometry here = geometry(f.id);
  for (const char* control : {"[data-search-box] input", "[data-left-group]", "[data-window-controls] button",
                              "[data-centre-group] button"}) {
    EXPECT_TRUE(f.press_and_move(f.centre_of(control), {72, 48})) << control;
    EXPECT_EQ(geometry(f.id), here) << control;
  }
  EXPECT_EQ(f.w.call("plugin:window|is_maximized")["value"], false);
  f.shot("frame-1080.png");
}

TEST(WindowFrame, AQuickClickOnTheBarLeavesTheWindowStill) {
  Framed f;
  const Geometry start = geometry(f.id);
  for (int round = 0; round < 3; ++round) {
    // Each round 12 px further along the bar: clicks in one place in quick
    // succession would be a double press.
    const Point bar = f.bar_background() + Point{12 * round, 0};
    EXPECT_EQ(f.w.exec("return document.elementFromPoint(arguments[0], arguments[1]).hasAttribute('data-drag-region');",
                       Json::array({bar.first - start.x, bar.second - start.y})),
              true);
    const int mark = f.seen();
    pointer_to(bar);
    pointer("click 1");
    ASSERT_TRUE(f.page_saw("mouseup", bar, mark)) << "round " << round;
    // The press's call has been answered once a later one is: whenever it
    // arrived, it found the press released, and the window does not stick
    // to the pointer.
    f.w.call("plugin:window|is_maximized");
    EXPECT_TRUE(f.pointer_back(bar + Point{75, 45})) << "round " << round;
    EXPECT_EQ(geometry(f.id), start) << "round " << round;
  }
  // And the page still takes the next click as a click.
  const Point field = f.centre_of("[data-search-box] input");
  pointer("mousemove " + std::to_string(field.first) + " " + std::to_string(field.second) + " click 1");
  EXPECT_TRUE(window_wait([&] { return f.w.exec("return document.activeElement?.matches('[data-search-box] input')") == Json(true); }));
}

TEST(WindowFrame, ADoublePressMaximisesAndTheNextRestoresSizeAndPlace) {
  Framed f;
  const Geometry start = geometry(f.id);
  const Point bar = f.bar_background();
  // Two clicks 80 ms apart, as a user's double press is.
  pointer("mousemove " + std::to_string(bar.first) + " " + std::to_string(bar.second) + " click --repeat 2 --delay 80 1");
  const Geometry full = geometry_until(f.id, [](const Geometry& g) { return g.width == 1280; });
  EXPECT_EQ(full, (Geometry{0, 0, 1280, 800}));
  EXPECT_EQ(f.w.call("plugin:window|is_maximized")["value"], true);

  // Maximised, the edges are the page's: the page has the press and every
  // step of the pull, and nothing is resized.
  EXPECT_TRUE(f.press_and_move({1278, 400}, {-240, 0}));
  EXPECT_EQ(geometry(f.id), full);

  const Point again = f.bar_background();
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
    const Point inside{start.x + 300, start.y + 200};
    // The right edge, pulled far to the left: the width stops at 860.
    const Point right{start.x + start.width - 2, start.y + 300};
    ASSERT_FALSE(f.hold_until_taken(right, {-2, 0}, start) == start) << "the edge never followed the pointer";
    pointer_to(right + Point{-375, 0});
    pointer("mouseup 1");
    Geometry narrow = geometry_until(f.id, [](const Geometry& g) { return g.width == 860; });
    ASSERT_TRUE(f.pointer_back(inside));
    narrow = geometry(f.id);
    EXPECT_EQ(narrow.width, 860) << narrow;
    EXPECT_EQ(narrow.height, 720);
    EXPECT_EQ(narrow.x, start.x);

    // The bottom-left corner, pulled up and right: both stop at the minimum.
    const Point corner{narrow.x + 3, narrow.y + narrow.height - 3};
    ASSERT_FALSE(f.hold_until_taken(corner, {0, -2}, narrow) == narrow) << "the corner never followed the pointer";
    pointer_to(corner + Point{300, -300});
    pointer("mouseup 1");
    geometry_until(f.id, [](const Geometry& g) { return g.height == 540; });
    ASSERT_TRUE(f.pointer_back(inside));
    const Geometry small = geometry(f.id);
    EXPECT_EQ(small.width, 860) << small;
    EXPECT_EQ(small.height, 540) << small;
    EXPECT_EQ(small.y, narrow.y);
    EXPECT_EQ(plain(f.w.call("plugin:window|inner_size")["value"]), plain(Json{{"width", 860}, {"height", 540}}));

    // Grown again from the top edge.
    const Point top{small.x + 400, small.y + 1};
    ASSERT_FALSE(f.hold_until_taken(top, {0, -2}, small) == small) << "the top edge never followed the pointer";
    pointer_to(top + Point{0, -50});
    pointer("mouseup 1");
    ASSERT_TRUE(f.pointer_back({small.x + 300, small.y + 200}));
    const Geometry taller = geometry(f.id);
    EXPECT_GT(taller.height, 540) << taller;
    EXPECT_LT(taller.y, small.y);

    f.shot("frame-860.png");
    f.w.send("plugin:window|close");
    EXPECT_EQ(f.w.process().wait_for(wait_limit), 0);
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
