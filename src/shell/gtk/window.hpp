#pragma once
// Window "main": the toplevel, the web view in it, and what the shell does
// with the pointer on a window that has no decorations of its own: moving it
// from the page's drag regions and resizing it along its edges.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "shell/gtk/context.hpp"
#include "shell/gtk/plugin.hpp"

namespace qm::desktop {

class MainWindow {
 public:
  struct Parts {
    WebKitWebContext* web_context = nullptr;
    WebKitUserContentManager* content = nullptr;
    bool automation = false;
    // Whether the view may show `uri`; anything else is refused.
    std::function<bool(std::string_view uri)> navigation_allowed;
    // A new document has committed in the view.
    std::function<void()> page_committed;
  };

  MainWindow() = default;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Builds the window as the configuration says; it starts there every time
  // (nothing of an earlier run's size or place is kept). Nothing is on the
  // screen before show().
  void create(const WindowConfig& cfg, const Icon& icon, Parts parts);
  // Maps the window (maximised, if so configured) when the configuration
  // has it visible.
  void show(const WindowConfig& cfg);

  bool exists() const { return window_ != nullptr; }
  GtkWindow* gtk() const { return GTK_WINDOW(window_); }
  WebKitWebView* view() const { return view_; }

  void minimize();
  void toggle_maximize();
  // Closes as the user's close does (the program then ends).
  void close();
  // Moves the window with the pointer, but only while the press that asked
  // is still held; `at` is where that press was in the view, when known.
  Status start_dragging(std::optional<std::pair<double, double>> at);
  void set_decorated(bool decorated);

 private:
  struct Press {
    guint button = 0;
    gdouble x = 0, y = 0, x_root = 0, y_root = 0;
    guint32 time = 0;
    guint state = 0;
    GdkDevice* device = nullptr;  // a reference of our own
    bool held = false;
    int clicks = 1;  // 2 for the second press of a double press
  };

  void add_resize_zones(GtkWidget* overlay);
  void update_resize_zones();
  void hand_release_to_view(const Press& p);

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* e, gpointer self);
  static gboolean on_button_release(GtkWidget*, GdkEventButton* e, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* e, gpointer self);

  Parts parts_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::vector<GtkWidget*> zones_;
  bool maximized_ = false;
  Press press_;
};

std::unique_ptr<Plugin> make_window_plugin(MainWindow& window);

}  // namespace qm::desktop
