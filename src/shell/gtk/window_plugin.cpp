// The window plug-in: the page's own window, "main", the only one there is.
#include "shell/gtk/window.hpp"

namespace qm::desktop {

namespace {

class WindowPlugin final : public Plugin {
 public:
  explicit WindowPlugin(MainWindow& window) : window_(window) {}

  std::string_view name() const override { return "window"; }

  bool handle(std::string_view command, const Json& args, Responder respond) override {
    GtkWindow* w = window_.gtk();
    auto done = [&](Json v) {
      respond(Answer::success(std::move(v)));
      return true;
    };
    // The commands that act name their window; any label but "main" is
    // answered as a window that does not exist.
    auto label_ok = [&] {
      auto label = read_arg<std::optional<std::string>>(command, args, "label");
      if (label && *label != "main") {
        respond(Answer::failure("window not found"));
        return false;
      }
      return true;
    };
    if (command == "minimize") {
      if (!label_ok()) return true;
      window_.minimize();
      return done(nullptr);
    }
    if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
      if (!label_ok()) return true;
      window_.toggle_maximize();
      return done(nullptr);
    }
    if (command == "close") {
      if (!label_ok()) return true;
      done(nullptr);
      // After the answer has gone out.
      host_->post([this] { window_.close(); });
      return true;
    }
    if (command == "start_dragging") {
      if (!label_ok()) return true;
      // The shell's page script says where its press was.
      auto x = read_arg<std::optional<double>>(command, args, "x");
      auto y = read_arg<std::optional<double>>(command, args, "y");
      std::optional<std::pair<double, double>> at;
      if (x && y) at = std::pair{*x, *y};
      auto st = window_.start_dragging(at);
      if (!st) return respond(Answer::failure(st.error())), true;
      return done(nullptr);
    }
    if (command == "is_decorated") return done(static_cast<bool>(gtk_window_get_decorated(w)));
    if (command == "is_maximized") return done(static_cast<bool>(gtk_window_is_maximized(w)));
    if (command == "is_resizable") return done(static_cast<bool>(gtk_window_get_resizable(w)));
    if (command == "is_visible") return done(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))));
    if (command == "is_focused") return done(static_cast<bool>(gtk_window_is_active(w)));
    if (command == "title") return done(std::string(gtk_window_get_title(w) ? gtk_window_get_title(w) : ""));
    if (command == "scale_factor") return done(gtk_widget_get_scale_factor(GTK_WIDGET(w)));
    if (command == "inner_size" || command == "outer_size") {
      int width = 0, height = 0;
      gtk_window_get_size(w, &width, &height);
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      return done(Json{{"width", width * scale}, {"height", height * scale}});
    }
    return false;
  }

 private:
  MainWindow& window_;
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin(MainWindow& window) { return std::make_unique<WindowPlugin>(window); }

}  // namespace qm::desktop
