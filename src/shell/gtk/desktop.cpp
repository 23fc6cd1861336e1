#include "shell/gtk/desktop.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include "base/console.hpp"
#include "runtime/runtime.hpp"
#include "shell/gtk/asset_scope.hpp"
#include "telemetry/reports.hpp"

namespace qm::desktop {

namespace embedded {
extern const std::string_view bridge_script;
}

namespace {

constexpr const char* bridge_world = "quillmere";
constexpr const char* bridge_handler = "quillmere";
constexpr std::string_view app_origin = "app://localhost";

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr, "quillmere: %s\nusage: quillmere%s\n", problem.c_str(),
#ifdef QM_DEVELOPMENT
               " [--automation] [--test-hooks] [--test-start-url=URL]"
#else
               ""
#endif
  );
  std::exit(2);
}

bool is_app_origin(std::string_view uri) {
  return uri == app_origin || (uri.size() > app_origin.size() && uri.substr(0, app_origin.size()) == app_origin &&
                               uri[app_origin.size()] == '/');
}

std::string gerror_text(GError* e) { return e && e->message ? e->message : "unknown error"; }

// A WebKit object handed to another thread and back: the last reference is
// always dropped on the main thread.
void unref_on_main(gpointer object) {
  g_idle_add(
      +[](gpointer o) -> gboolean {
        g_object_unref(o);
        return G_SOURCE_REMOVE;
      },
      object);
}

// --- the main-thread queue -------------------------------------------------

class MainQueue {
 public:
  void post(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(f));
    if (!scheduled_) {
      scheduled_ = true;
      g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, this, nullptr);
    }
  }

 private:
  static gboolean drain(gpointer self_ptr) {
    auto* self = static_cast<MainQueue*>(self_ptr);
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(self->mutex_);
      batch.swap(self->items_);
      self->scheduled_ = false;
    }
    for (auto& f : batch) rt::run_guarded("main queue", f);
    return G_SOURCE_REMOVE;
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> items_;
  bool scheduled_ = false;
};

// --- one pending page call ---------------------------------------------------

struct PendingReply {
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* context = nullptr;
  bool answered = false;
  ~PendingReply() {
    // Both are only safe to release on the main thread.
    WebKitScriptMessageReply* r = reply;
    JSCContext* c = context;
    g_idle_add(
        +[](gpointer p) -> gboolean {
          webkit_script_message_reply_unref(static_cast<WebKitScriptMessageReply*>(p));
          return G_SOURCE_REMOVE;
        },
        r);
    if (c) unref_on_main(c);
  }
};

std::string envelope(const Answer& a) {
  Json e = Json::object();
  e["ok"] = a.ok;
  if (a.ok) {
    e["value"] = a.value;
  } else {
    e["error"] = a.error;
  }
  return json::dump(e);
}

// --- the shell ----------------------------------------------------------------

class DesktopShell final : public App, public Host, public Shell {
 public:
  explicit DesktopShell(Options o) : options_(std::move(o)) {}

  // App
  void emit(std::string_view event, Json payload) override {
    queue_.post([this, name = std::string(event), text = json::dump(payload)] { deliver_event(name, text); });
  }
  Result<std::filesystem::path> app_data_dir() override { return default_app_data_dir(); }
  Status allow_asset_directory(const std::filesystem::path& dir) override {
    if (!scope_->allow_directory(dir)) return err("not a folder");
    return ok_status();
  }
  bool set_window_decorations(std::string_view label, bool decorated) override {
    if (label != "main" || !window_) return false;
    gtk_window_set_decorated(GTK_WINDOW(window_), decorated);
    return true;
  }

  // Host
  App& app() override { return *this; }
  const ApplicationContext& context() const override { return *context_; }
  void post(std::function<void()> f) override { queue_.post(std::move(f)); }
  void flush_plugins() override {
    for (auto& p : plugins_) rt::run_guarded("flush", [&] { p->flush(); });
  }
  [[noreturn]] void exit_process(int code) override {
    flush_plugins();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
  }
  const std::string& program_path() const override { return options_.executable; }
  Status restart_process() override {
    flush_plugins();
    std::string exe = options_.executable;
    if (exe.empty()) {
      std::error_code ec;
      exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
      if (ec) return err("failed to restart: " + ec.message());
    }
    std::vector<std::string> args = options_.argv;
    if (args.empty()) args.push_back(exe);
    args[0] = exe;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GError* e = nullptr;
    // The new instance gets a session of its own: it must outlive this one
    // and whatever process group this one was started in.
    auto detach = +[](gpointer) { ::setsid(); };
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, detach, nullptr, nullptr, &e)) {
      std::string m = "failed to restart: " + gerror_text(e);
      g_clear_error(&e);
      return err(m);
    }
    exit_process(0);
  }

  // Shell
  [[noreturn]] void run() override;

  // Builder's side.
  void add_plugin(std::unique_ptr<Plugin> p) {
    for (const auto& q : plugins_) {
      if (q->name() == p->name()) fatal("plug-in " + std::string(p->name()) + " registered twice");
    }
    plugins_.push_back(std::move(p));
  }
  void set_invoke(InvokeHandler h) { invoke_ = std::move(h); }
  void set_setup(SetupRoutine r) { setup_ = std::move(r); }
  void build(ApplicationContext ctx);

 private:
  // Bridge.
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle_call(const std::string& text, std::shared_ptr<PendingReply> pending);
  void answer(const std::shared_ptr<PendingReply>& pending, const Answer& a);
  Responder responder(std::shared_ptr<PendingReply> pending);
  void deliver_event(const std::string& name, const std::string& payload_json);
  bool handle_core(std::string_view plugin, std::string_view command, const Json& args, const Responder& respond);
  void mark_first_call();

  // Schemes.
  static void on_app_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer self);
  static void finish(WebKitURISchemeRequest* request, int status, const std::vector<std::pair<std::string, std::string>>& headers,
                     std::string body);

  // Window.
  void create_window();
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* e, gpointer self);
  bool navigation_allowed(std::string_view uri) const;
  bool window_label_ok(std::string_view command, const Json& args, const Responder& respond);

  Options options_;
  std::unique_ptr<ApplicationContext> context_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler invoke_;
  SetupRoutine setup_;
  MainQueue queue_;
  std::shared_ptr<AssetScope> scope_ = std::make_shared<AssetScope>();
  std::string user_script_;

  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::set<std::string, std::less<>> listened_;
  std::atomic<bool> first_call_seen_{false};

  struct Press {
    guint button = 0;
    gdouble x_root = 0, y_root = 0;
    guint32 time = 0;
  } last_press_;
};

// --- start ----------------------------------------------------------------------

void DesktopShell::build(ApplicationContext ctx) {
  context_ = std::make_unique<ApplicationContext>(std::move(ctx));
  if (!gtk_init_check(nullptr, nullptr)) fatal("error while running application: failed to open display");
  g_set_prgname("quillmere");
  g_set_application_name(context_->product_name.c_str());

  web_context_ = webkit_web_context_new();
  WebKitSecurityManager* sec = webkit_web_context_get_security_manager(web_context_);
  for (const char* scheme : {"app", "asset"}) {
    webkit_security_manager_register_uri_scheme_as_secure(sec, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, scheme);
  }
  webkit_web_context_register_uri_scheme(web_context_, "app", &DesktopShell::on_app_request, this, nullptr);
  webkit_web_context_register_uri_scheme(web_context_, "asset", &DesktopShell::on_asset_request, this, nullptr);

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       auto* s = static_cast<DesktopShell*>(self);
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, "quillmere");
                       const auto& v = s->context_->package.version;
                       webkit_application_info_set_version(info, v.major, v.minor, v.patch);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer self2) -> WebKitWebView* {
                                          return static_cast<DesktopShell*>(self2)->view_;
                                        }),
                                        self);
                     }),
                     this);
  }

  // The page's one script: the bridge, then each plug-in's own part.
  user_script_ = std::string(embedded::bridge_script);
  for (auto& p : plugins_) {
    p->attach(*this);
    auto s = p->page_script();
    if (!s.empty()) {
      user_script_ += '\n';
      user_script_.append(s);
    }
  }
}

void DesktopShell::create_window() {
  const WindowConfig* cfg = context_->window("main");
  if (!cfg) fatal("error while running application: no window \"main\" in the configuration");

  content_ = webkit_user_content_manager_new();
  const char* allow[] = {"app://localhost/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new_for_world(
      user_script_.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      bridge_world, allow, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  g_signal_connect(content_, "script-message-with-reply-received::quillmere", G_CALLBACK(&DesktopShell::on_message),
                   this);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_, bridge_handler, bridge_world)) {
    fatal("error while running application: the page bridge could not be registered");
  }

  WebKitSettings* settings = webkit_settings_new();
#ifdef QM_DEVELOPMENT
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
#ifdef QM_DEVELOPMENT
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("QUILLMERE_PAGE_CONSOLE") != nullptr);
#endif

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                       content_, "settings", settings, "is-controlled-by-automation",
                                       options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  GdkRGBA bg{cfg->background[0] / 255.0, cfg->background[1] / 255.0, cfg->background[2] / 255.0,
             cfg->background[3] / 255.0};
  webkit_web_view_set_background_color(view_, &bg);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&DesktopShell::on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&DesktopShell::on_load_changed), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(&DesktopShell::on_button_press), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window_);
  gtk_window_set_title(w, cfg->title.c_str());
  gtk_window_set_default_size(w, cfg->width, cfg->height);
  GdkGeometry geom{};
  geom.min_width = cfg->min_width;
  geom.min_height = cfg->min_height;
  gtk_window_set_geometry_hints(w, nullptr, &geom, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(w, cfg->resizable);
  gtk_window_set_decorated(w, cfg->decorations);
  gtk_window_set_keep_above(w, cfg->always_on_top);
  gtk_window_set_skip_taskbar_hint(w, cfg->skip_taskbar);
  gtk_window_set_accept_focus(w, cfg->focus);
  if (cfg->center) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  gtk_widget_set_app_paintable(window_, FALSE);
  {
    char css[128];
    std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.3f); }", cfg->background[0],
                  cfg->background[1], cfg->background[2], cfg->background[3] / 255.0);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
  }
  const Icon& icon = context_->default_icon;
  if (icon.width > 0) {
    GdkPixbuf* pb = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                             icon.width * 4, nullptr, nullptr);
    gtk_window_set_icon(w, pb);
    g_object_unref(pb);
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
  if (cfg->maximized) gtk_window_maximize(w);
  if (cfg->visible) gtk_widget_show_all(window_);
}

void DesktopShell::run() {
  create_window();
  // Set-up runs before the page exists, so every call finds its state.
  if (setup_) setup_(*this);

  const WindowConfig* cfg = context_->window("main");
  std::string url = std::string(app_origin) + "/" + cfg->url;
  if (!options_.start_url.empty()) url = options_.start_url;
  webkit_web_view_load_uri(view_, url.c_str());
  gtk_widget_grab_focus(GTK_WIDGET(view_));

  // A polite stop (SIGTERM, SIGINT, the session's hang-up at log-out) ends
  // like a closed window: stores flushed.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        sig,
        +[](gpointer) -> gboolean {
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
  gtk_main();
  exit_process(0);
}

// --- bridge -------------------------------------------------------------------

gboolean DesktopShell::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self_ptr) {
  auto* self = static_cast<DesktopShell*>(self_ptr);
  auto pending = std::make_shared<PendingReply>();
  pending->reply = webkit_script_message_reply_ref(reply);
  pending->context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));

  // Only the program's own page gets an answer, whatever reached the handler.
  const char* uri = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
  if (!uri || !is_app_origin(uri)) return TRUE;
  if (!jsc_value_is_string(value)) return TRUE;
  char* text = jsc_value_to_string(value);
  std::string message = text ? text : "";
  g_free(text);
  rt::run_guarded("bridge", [&] { self->handle_call(message, std::move(pending)); });
  return TRUE;
}

void DesktopShell::mark_first_call() {
#ifdef QM_DEVELOPMENT
  if (first_call_seen_.exchange(true)) return;
  const char* path = std::getenv("QUILLMERE_TRACE_FIRST_CALL");
  if (!path || !*path) return;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  char line[96];
  int n = std::snprintf(line, sizeof line, "%d %lld\n", static_cast<int>(::getpid()),
                        static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
  int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    (void)!::write(fd, line, static_cast<size_t>(n));
    ::close(fd);
  }
#endif
}

Responder DesktopShell::responder(std::shared_ptr<PendingReply> pending) {
  return [this, pending = std::move(pending)](Answer a) mutable {
    // Answers travel through the same queue as events, so the page sees
    // them in the order they were made.
    queue_.post([this, pending, a = std::move(a)] { answer(pending, a); });
  };
}

void DesktopShell::answer(const std::shared_ptr<PendingReply>& pending, const Answer& a) {
  if (pending->answered) return;
  pending->answered = true;
  std::string text = envelope(a);
  JSCValue* v = jsc_value_new_string(pending->context, text.c_str());
  webkit_script_message_reply_return_value(pending->reply, v);
  g_object_unref(v);
}

void DesktopShell::handle_call(const std::string& text, std::shared_ptr<PendingReply> pending) {
  mark_first_call();
  Responder respond = responder(pending);
  auto parsed = json::parse(text);
  if (!parsed || !parsed->is_object()) return respond(Answer::failure("malformed call"));
  auto cmd_it = parsed->find("cmd");
  if (cmd_it == parsed->end() || !cmd_it->is_string()) return respond(Answer::failure("malformed call"));
  const std::string cmd = cmd_it->get<std::string>();
  Json args = Json::object();
  if (auto a = parsed->find("args"); a != parsed->end() && !a->is_null()) args = std::move(*a);

  constexpr std::string_view prefix = "plugin:";
  if (cmd.rfind(prefix, 0) == 0) {
    // The page here is always app://localhost in window "main": on_message
    // answers nothing else.
    Caller caller{true, "main"};
    if (auto refused = context_->access->check(cmd, caller)) return respond(Answer::failure(*refused));
    const auto bar = cmd.find('|', prefix.size());
    const std::string_view plugin =
        bar == std::string::npos ? std::string_view() : std::string_view(cmd).substr(prefix.size(), bar - prefix.size());
    const std::string_view command = bar == std::string::npos ? std::string_view() : std::string_view(cmd).substr(bar + 1);
    try {
      if (handle_core(plugin, command, args, respond)) return;
      for (auto& p : plugins_) {
        if (p->name() == plugin) {
          if (p->handle(command, args, respond)) return;
          break;
        }
      }
    } catch (const ArgError& e) {
      return respond(Answer::failure(e.what()));
    } catch (const std::exception& e) {
      // A plug-in that fails unexpectedly still answers, like a command does.
      rt::report_task_failure(cmd, e.what());
      return respond(Answer::failure(command_failed_unexpectedly(cmd)));
    }
    return respond(Answer::failure(command_not_found(cmd)));
  }

#ifdef QM_DEVELOPMENT
  if (options_.test_hooks && cmd == "qm_test_emit") {
    // Pushes `count` events from a worker thread, then answers from there.
    try {
      auto event = plugin_arg<std::string>(cmd, args, "event");
      auto count = plugin_arg<std::int32_t>(cmd, args, "count");
      std::thread([this, event, count, respond] {
        for (std::int32_t i = 0; i < count; ++i) emit(event, Json{{"seq", i}});
        respond(Answer::success(count));
      }).detach();
    } catch (const ArgError& e) {
      respond(Answer::failure(e.what()));
    }
    return;
  }
#endif

  if (!invoke_ || !invoke_(*this, Invocation{cmd, std::move(args), respond})) {
    respond(Answer::failure(command_not_found(cmd)));
  }
}

void DesktopShell::deliver_event(const std::string& name, const std::string& payload_json) {
  if (!view_ || listened_.find(name) == listened_.end()) return;
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&b, "{sv}", "event", g_variant_new_string(json::lossy_utf8(name).c_str()));
  g_variant_builder_add(&b, "{sv}", "payload", g_variant_new_string(payload_json.c_str()));
  static constexpr char body[] =
      "if (typeof __quillmereDeliver === 'function') __quillmereDeliver(event, payload);";
  webkit_web_view_call_async_javascript_function(view_, body, -1, g_variant_builder_end(&b), bridge_world, nullptr,
                                                 nullptr, nullptr, nullptr);
}

bool DesktopShell::window_label_ok(std::string_view command, const Json& args, const Responder& respond) {
  auto label = plugin_arg<std::optional<std::string>>(command, args, "label");
  if (label && *label != "main") {
    respond(Answer::failure("window not found"));
    return false;
  }
  return true;
}

// The shell's own plug-ins: app, event, window.
bool DesktopShell::handle_core(std::string_view plugin, std::string_view command, const Json& args,
                               const Responder& respond) {
  if (plugin == "app") {
    const auto& pkg = context_->package;
    if (command == "version") return respond(Answer::success(pkg.version_text)), true;
    if (command == "name") return respond(Answer::success(pkg.name)), true;
    if (command == "identifier") return respond(Answer::success(context_->identifier)), true;
    if (command == "shell_version") {
      char v[64];
      std::snprintf(v, sizeof v, "webkitgtk %u.%u.%u", webkit_get_major_version(), webkit_get_minor_version(),
                    webkit_get_micro_version());
      return respond(Answer::success(std::string(v))), true;
    }
    return false;
  }
  if (plugin == "event") {
    if (command == "listen" || command == "unlisten") {
      auto event = plugin_arg<std::string>(command, args, "event");
      if (command == "listen") {
        listened_.insert(event);
      } else {
        listened_.erase(event);
      }
      return respond(Answer::success(nullptr)), true;
    }
    if (command == "emit" || command == "emit_to") {
      auto event = plugin_arg<std::string>(command, args, "event");
      Json payload = plugin_arg<std::optional<Json>>(command, args, "payload").value_or(nullptr);
      emit(event, std::move(payload));
      return respond(Answer::success(nullptr)), true;
    }
    return false;
  }
  if (plugin == "resources" && command == "close") {
    // The page's resource handles are the store plug-in's open stores.
    for (auto& p : plugins_) {
      if (p->name() == "store") return p->handle("close", args, respond);
    }
    return false;
  }
  if (plugin == "window") {
    GtkWindow* w = GTK_WINDOW(window_);
    auto done = [&](Json v) {
      respond(Answer::success(std::move(v)));
      return true;
    };
    if (command == "minimize") {
      if (!window_label_ok(command, args, respond)) return true;
      gtk_window_iconify(w);
      return done(nullptr);
    }
    if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
      if (!window_label_ok(command, args, respond)) return true;
      if (gtk_window_is_maximized(w)) {
        gtk_window_unmaximize(w);
      } else {
        gtk_window_maximize(w);
      }
      return done(nullptr);
    }
    if (command == "close") {
      if (!window_label_ok(command, args, respond)) return true;
      done(nullptr);
      // After the answer has gone out.
      queue_.post([w] { gtk_window_close(w); });
      return true;
    }
    if (command == "start_dragging") {
      if (!window_label_ok(command, args, respond)) return true;
      if (last_press_.button == 0) return respond(Answer::failure("no pointer press to drag from")), true;
      gtk_window_begin_move_drag(w, static_cast<gint>(last_press_.button), static_cast<gint>(last_press_.x_root),
                                 static_cast<gint>(last_press_.y_root), last_press_.time);
      return done(nullptr);
    }
    if (command == "is_decorated") return done(static_cast<bool>(gtk_window_get_decorated(w)));
    if (command == "is_maximized") return done(static_cast<bool>(gtk_window_is_maximized(w)));
    if (command == "is_resizable") return done(static_cast<bool>(gtk_window_get_resizable(w)));
    if (command == "is_visible") return done(static_cast<bool>(gtk_widget_get_visible(window_)));
    if (command == "is_focused") return done(static_cast<bool>(gtk_window_is_active(w)));
    if (command == "title") return done(std::string(gtk_window_get_title(w) ? gtk_window_get_title(w) : ""));
    if (command == "scale_factor") return done(gtk_widget_get_scale_factor(window_));
    if (command == "inner_size" || command == "outer_size") {
      int width = 0, height = 0;
      gtk_window_get_size(w, &width, &height);
      const int scale = gtk_widget_get_scale_factor(window_);
      return done(Json{{"width", width * scale}, {"height", height * scale}});
    }
    return false;
  }
  return false;
}

// --- schemes --------------------------------------------------------------------

void DesktopShell::finish(WebKitURISchemeRequest* request, int status,
                          const std::vector<std::pair<std::string, std::string>>& headers, std::string body) {
  auto* heap = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      heap->data(), heap->size(), +[](gpointer p) { delete static_cast<std::string*>(p); }, heap);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  // WebKit drops the separate content type once headers are set, so the
  // headers carry it too.
  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    soup_message_headers_append(h, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(response, h);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

namespace {

// Host and still-encoded path of a request's address.
bool split_uri(WebKitURISchemeRequest* request, std::string& host, std::string& path) {
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return false;
  host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  g_uri_unref(uri);
  return true;
}

}  // namespace

void DesktopShell::on_app_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
  auto* self = static_cast<DesktopShell*>(self_ptr);
  std::string host, path;
  if (!split_uri(request, host, path) || host != "localhost") {
    finish(request, 404, {{"Content-Type", "text/plain"}}, "not found");
    return;
  }
  g_object_ref(request);
  auto assets = self->context_->assets;
  CspPolicy policy = self->context_->csp;
  // Decompressing the script takes a few milliseconds: off the main thread.
  boost::asio::post(rt::Runtime::get().blocking_executor(), [self, request, assets, policy, path] {
    AppResponse r;
    // The request is answered whatever happens: a page waiting on it never hangs.
    if (!rt::run_guarded("app scheme", [&] { r = serve_app_path(*assets, path, policy); })) {
      r = AppResponse{500, "text/plain", "internal error", std::nullopt};
    }
    self->queue_.post([request, r = std::move(r)]() mutable {
      std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", r.content_type}};
      if (r.csp) headers.emplace_back("Content-Security-Policy", *r.csp);
      finish(request, r.status, headers, std::move(r.body));
      g_object_unref(request);
    });
  });
}

void DesktopShell::on_asset_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
  auto* self = static_cast<DesktopShell*>(self_ptr);
  std::string host, path;
  if (!split_uri(request, host, path) || host != "localhost") {
    finish(request, 404, {{"Content-Type", "text/plain"}}, "not found");
    return;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  std::optional<std::string> range;
  if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* r = soup_message_headers_get_one(h, "Range")) range = r;
  }
  g_object_ref(request);
  auto scope = self->scope_;
  boost::asio::post(rt::Runtime::get().blocking_executor(),
                    [self, request, scope, path, m = std::string(method ? method : "GET"), range] {
                      AssetResponse r;
                      if (!rt::run_guarded("asset scheme", [&] { r = scope->serve(m, path, range); })) {
                        r = AssetResponse{500, {{"Content-Type", "text/plain; charset=utf-8"}}, "internal error"};
                      }
                      self->queue_.post([request, r = std::move(r)]() mutable {
                        finish(request, r.status, r.headers, std::move(r.body));
                        g_object_unref(request);
                      });
                    });
}

// --- window and navigation ----------------------------------------------------

bool DesktopShell::navigation_allowed(std::string_view uri) const {
  if (is_app_origin(uri)) return true;
  return !options_.start_url.empty() && uri == options_.start_url;
}

gboolean DesktopShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type,
                                        gpointer self_ptr) {
  auto* self = static_cast<DesktopShell*>(self_ptr);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(d);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
      WebKitURIRequest* req = webkit_navigation_action_get_request(action);
      const char* uri = webkit_uri_request_get_uri(req);
      if (uri && self->navigation_allowed(uri)) {
        webkit_policy_decision_use(d);
      } else {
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

void DesktopShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
  // A new document has no listeners yet.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<DesktopShell*>(self_ptr)->listened_.clear();
}

gboolean DesktopShell::on_button_press(GtkWidget*, GdkEventButton* e, gpointer self_ptr) {
  auto* self = static_cast<DesktopShell*>(self_ptr);
  if (e->type == GDK_BUTTON_PRESS) self->last_press_ = {e->button, e->x_root, e->y_root, e->time};
  return FALSE;
}

}  // namespace

// --- options and builder ------------------------------------------------------

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 0; i < argc; ++i) o.argv.emplace_back(argv[i]);
  std::error_code ec;
  o.executable = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
#ifdef QM_DEVELOPMENT
    if (a == "--automation") {
      o.automation = true;
      continue;
    }
    if (a == "--test-hooks") {
      o.test_hooks = true;
      continue;
    }
    if (a.rfind("--test-start-url=", 0) == 0) {
      o.start_url = std::string(a.substr(std::strlen("--test-start-url=")));
      continue;
    }
#endif
    usage("unknown argument " + std::string(a));
  }
  return o;
}

Builder::Builder(Options options) : shell_(new DesktopShell(std::move(options))) {}
Builder::~Builder() = default;

App& Builder::app() { return *static_cast<DesktopShell*>(shell_); }

Builder& Builder::plugin(std::unique_ptr<Plugin> p) {
  static_cast<DesktopShell*>(shell_)->add_plugin(std::move(p));
  return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
  static_cast<DesktopShell*>(shell_)->set_invoke(std::move(handler));
  return *this;
}

Builder& Builder::setup(SetupRoutine routine) {
  static_cast<DesktopShell*>(shell_)->set_setup(std::move(routine));
  return *this;
}

Shell& Builder::build(ApplicationContext context) {
  auto* s = static_cast<DesktopShell*>(shell_);
  s->build(std::move(context));
  return *s;
}

}  // namespace qm::desktop
