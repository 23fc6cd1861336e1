#include "shell/gtk/window.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/console.hpp"

namespace qm::desktop {

namespace {

// The resize zones: a strip this wide along each edge, and a larger square
// where two edges meet.
constexpr int edge_width = 4;
constexpr int corner_size = 12;

struct Zone {
  GdkWindowEdge edge;
  GtkAlign halign, valign;
  const char* cursor;
};

// Corners last: they lie above the strips.
constexpr Zone zones[] = {
    {GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, "n-resize"},
    {GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, "s-resize"},
    {GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, "w-resize"},
    {GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, "e-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, "ne-resize"},
    {GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, "sw-resize"},
    {GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, "se-resize"},
};

bool is_corner(GdkWindowEdge e) {
  return e == GDK_WINDOW_EDGE_NORTH_WEST || e == GDK_WINDOW_EDGE_NORTH_EAST || e == GDK_WINDOW_EDGE_SOUTH_WEST ||
         e == GDK_WINDOW_EDGE_SOUTH_EAST;
}

}  // namespace

void MainWindow::create(const WindowConfig& cfg, const Icon& icon, Parts parts) {
  parts_ = std::move(parts);

  WebKitSettings* settings = webkit_settings_new();
#ifdef QM_DEVELOPMENT
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Always composited, as WebKitGTK's default is today, set here so that a
  // change of that default does not change the window: the glass surfaces'
  // backdrop blur is drawn only when compositing. WEBKIT_DISABLE_COMPOSITING_MODE=1
  // still turns it off (WebKit then refuses this setting), for machines whose
  // GL cannot do it (README, "How the window draws").
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
#ifdef QM_DEVELOPMENT
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("QUILLMERE_PAGE_CONSOLE") != nullptr);
#endif

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", parts_.web_context, "user-content-manager",
                                       parts_.content, "settings", settings, "is-controlled-by-automation",
                                       parts_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  GdkRGBA bg{cfg.background[0] / 255.0, cfg.background[1] / 255.0, cfg.background[2] / 255.0,
             cfg.background[3] / 255.0};
  webkit_web_view_set_background_color(view_, &bg);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&MainWindow::on_load_changed), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(&MainWindow::on_button_press), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(&MainWindow::on_button_release), this);
  // The view's own close request (a script's window.close(), a WebDriver
  // session's end) closes the window as the user's close does: the program
  // ends with its stores written.
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     static_cast<MainWindow*>(self)->close();
                   }),
                   this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window_);
  gtk_window_set_title(w, cfg.title.c_str());
  gtk_window_set_default_size(w, cfg.width, cfg.height);
  GdkGeometry geom{};
  geom.min_width = cfg.min_width;
  geom.min_height = cfg.min_height;
  gtk_window_set_geometry_hints(w, nullptr, &geom, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(w, cfg.resizable);
  gtk_window_set_decorated(w, cfg.decorations);
  gtk_window_set_keep_above(w, cfg.always_on_top);
  gtk_window_set_skip_taskbar_hint(w, cfg.skip_taskbar);
  gtk_window_set_accept_focus(w, cfg.focus);
  if (cfg.center) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  gtk_widget_set_app_paintable(window_, FALSE);
  {
    char css[128];
    std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.3f); }", cfg.background[0],
                  cfg.background[1], cfg.background[2], cfg.background[3] / 255.0);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
  }
  if (icon.width > 0) {
    GdkPixbuf* pb = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                             icon.width * 4, nullptr, nullptr);
    gtk_window_set_icon(w, pb);
    g_object_unref(pb);
  }
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view_));
  add_resize_zones(overlay);
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&MainWindow::on_window_state), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
  update_resize_zones();
}

void MainWindow::show(const WindowConfig& cfg) {
  if (cfg.maximized) gtk_window_maximize(gtk());
  if (cfg.visible) gtk_widget_show_all(window_);
}

// --- resizing along the edges ---------------------------------------------------

void MainWindow::add_resize_zones(GtkWidget* overlay) {
  for (const Zone& z : zones) {
    // Input only: the page shows through, and under the zone the pointer is
    // the shell's.
    GtkWidget* box = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    gtk_widget_set_halign(box, z.halign);
    gtk_widget_set_valign(box, z.valign);
    const int size = is_corner(z.edge) ? corner_size : edge_width;
    gtk_widget_set_size_request(box, z.halign == GTK_ALIGN_FILL ? -1 : size, z.valign == GTK_ALIGN_FILL ? -1 : size);
    gtk_widget_set_no_show_all(box, TRUE);
    gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK);
    g_object_set_data(G_OBJECT(box), "qm-zone", const_cast<Zone*>(&z));
    g_signal_connect(box, "realize", G_CALLBACK(+[](GtkWidget* b, gpointer) {
                       auto* zone = static_cast<Zone*>(g_object_get_data(G_OBJECT(b), "qm-zone"));
                       GdkCursor* c = gdk_cursor_new_from_name(gtk_widget_get_display(b), zone->cursor);
                       gdk_window_set_cursor(gtk_widget_get_window(b), c);
                       if (c) g_object_unref(c);
                     }),
                     nullptr);
    g_signal_connect(box, "button-press-event", G_CALLBACK(+[](GtkWidget* b, GdkEventButton* e, gpointer self) -> gboolean {
                       auto* win = static_cast<MainWindow*>(self);
                       if (e->type != GDK_BUTTON_PRESS || e->button != GDK_BUTTON_PRIMARY) return TRUE;
                       auto* zone = static_cast<Zone*>(g_object_get_data(G_OBJECT(b), "qm-zone"));
                       gtk_window_begin_resize_drag(win->gtk(), zone->edge, static_cast<gint>(e->button),
                                                    static_cast<gint>(e->x_root), static_cast<gint>(e->y_root),
                                                    e->time);
                       return TRUE;
                     }),
                     this);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), box);
    zones_.push_back(box);
  }
}

void MainWindow::update_resize_zones() {
  // A maximised window has no edge to pull; its whole area is the page's.
  const bool on = window_ && gtk_window_get_resizable(gtk()) && !maximized_;
  for (GtkWidget* z : zones_) gtk_widget_set_visible(z, on);
}

gboolean MainWindow::on_window_state(GtkWidget*, GdkEventWindowState* e, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  const bool maximized = (e->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  if (maximized != self->maximized_) {
    self->maximized_ = maximized;
    self->update_resize_zones();
  }
  return FALSE;
}

// --- moving from the page's drag regions ----------------------------------------

gboolean MainWindow::on_button_press(GtkWidget*, GdkEventButton* e, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  Press& p = self->press_;
  if (e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS) {
    // The press just recorded is the second (third) of a double press.
    if (e->button == p.button) p.clicks = e->type == GDK_2BUTTON_PRESS ? 2 : 3;
    return FALSE;
  }
  if (e->type != GDK_BUTTON_PRESS) return FALSE;
  if (p.device) g_object_unref(p.device);
  GdkDevice* device = gdk_event_get_device(reinterpret_cast<GdkEvent*>(e));
  p = Press{e->button, e->x, e->y, e->x_root, e->y_root, e->time, e->state,
            device ? GDK_DEVICE(g_object_ref(device)) : nullptr, true, 1};
  return FALSE;
}

gboolean MainWindow::on_button_release(GtkWidget*, GdkEventButton* e, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  if (e->button == self->press_.button) self->press_.held = false;
  return FALSE;
}

Status MainWindow::start_dragging(std::optional<std::pair<double, double>> at) {
  // A call that comes after its press was released would start a move that
  // no release ends: the window would follow the pointer until the next
  // click. Nor may a late call take over a later press: the second of a
  // double press (which only toggles maximisation) or one elsewhere in the
  // page.
  constexpr double same_place = 2;
  const bool that_press = press_.held && press_.clicks == 1 &&
                          (!at || (std::abs(at->first - press_.x) <= same_place &&
                                   std::abs(at->second - press_.y) <= same_place));
  if (!that_press) return err("no pointer press to drag from");
  press_.held = false;  // one move per press
  gtk_window_begin_move_drag(gtk(), static_cast<gint>(press_.button), static_cast<gint>(press_.x_root),
                             static_cast<gint>(press_.y_root), press_.time);
  hand_release_to_view(press_);
  return ok_status();
}

void MainWindow::hand_release_to_view(const Press& p) {
  // The window manager now owns the pointer and the release goes to it. The
  // page still believes the button is down, and would take the next click
  // for the end of a drag: it gets the release it will not see.
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(view_));
  if (!target) return;
  GdkEvent* ev = gdk_event_new(GDK_BUTTON_RELEASE);
  ev->button.window = GDK_WINDOW(g_object_ref(target));
  ev->button.send_event = TRUE;
  ev->button.time = p.time;
  ev->button.x = p.x;
  ev->button.y = p.y;
  ev->button.x_root = p.x_root;
  ev->button.y_root = p.y_root;
  ev->button.button = p.button;
  ev->button.state = p.state | (GDK_BUTTON1_MASK << (p.button - 1));
  if (p.device) gdk_event_set_device(ev, p.device);
  gtk_widget_event(GTK_WIDGET(view_), ev);
  gdk_event_free(ev);
}

// --- the page's other window commands --------------------------------------------

void MainWindow::minimize() { gtk_window_iconify(gtk()); }

void MainWindow::toggle_maximize() {
  if (gtk_window_is_maximized(gtk())) {
    gtk_window_unmaximize(gtk());
  } else {
    gtk_window_maximize(gtk());
  }
}

void MainWindow::close() {
  if (window_) gtk_window_close(gtk());
}

void MainWindow::set_decorated(bool decorated) {
  if (window_) gtk_window_set_decorated(gtk(), decorated);
}

// --- navigation ---------------------------------------------------------------------

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type,
                                      gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(d);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
      WebKitURIRequest* req = webkit_navigation_action_get_request(action);
      const char* uri = webkit_uri_request_get_uri(req);
      if (uri && self->parts_.navigation_allowed && self->parts_.navigation_allowed(uri)) {
        webkit_policy_decision_use(d);
      } else {
        // Said, so that a link that seems to do nothing can be told from
        // one that was never followed.
        console_err(std::string("[window] refused navigation to ") + (uri ? uri : "(no address)"));
        webkit_policy_decision_ignore(d);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // No second window, ever; links leave through the opener.
      webkit_policy_decision_ignore(d);
      return TRUE;
    default:
      return FALSE;
  }
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  if (event == WEBKIT_LOAD_COMMITTED && self->parts_.page_committed) self->parts_.page_committed();
}

}  // namespace qm::desktop
