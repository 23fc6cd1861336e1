#include "shell/gtk/desktop.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "runtime/runtime.hpp"
#include "shell/bridge/protocol.hpp"
#include "shell/gtk/asset_scope.hpp"
#include "shell/gtk/event_plugin.hpp"
#include "shell/gtk/page_bridge.hpp"
#include "shell/gtk/schemes.hpp"
#include "shell/gtk/window.hpp"
#include "telemetry/reports.hpp"

namespace qm::desktop {

namespace embedded {
extern const std::string_view bridge_script;
}

namespace {

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr, "quillmere: %s\nusage: quillmere%s\n", problem.c_str(),
#ifdef QM_DEVELOPMENT
               " [--automation] [--test-hooks] [--test-start-url=URL] [--test-page-script=FILE]"
#else
               ""
#endif
  );
  std::exit(2);
}

std::string gerror_text(GError* e) { return e && e->message ? e->message : "unknown error"; }

// The shell puts together the window, the page's channel, the schemes and
// the plug-ins, and is the App the commands see and the Host the plug-ins see.
class DesktopShell final : public App, public Host, public Shell {
 public:
  explicit DesktopShell(Options o) : options_(std::move(o)) {
    // The shell's own plug-ins; start-up adds the others.
    auto events = std::make_unique<EventPlugin>();
    events_ = events.get();
    add_plugin(make_app_plugin());
    add_plugin(std::move(events));
    add_plugin(make_window_plugin(window_));
  }

  // App
  void emit(std::string_view event, Json payload) override {
    // From any thread, and possibly before the page's channel exists: the
    // queue is there from the start, and what comes before the page is
    // dropped on delivery.
    queue_.post([this, name = std::string(event), text = json::dump(payload)] {
      if (bridge_) bridge_->deliver_event(name, text);
    });
  }
  Result<std::filesystem::path> app_data_dir() override { return default_app_data_dir(); }
  Status allow_asset_directory(const std::filesystem::path& dir) override {
    if (!scope_->allow_directory(dir)) return err("not a folder");
    return ok_status();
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
  void create_window();
  void add_page_world_script(WebKitUserContentManager* content) const;
  bool navigation_allowed(std::string_view uri) const {
    return is_app_origin(uri) || (!options_.start_url.empty() && uri == options_.start_url);
  }

  Options options_;
  std::unique_ptr<ApplicationContext> context_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  EventPlugin* events_ = nullptr;
  InvokeHandler invoke_;
  SetupRoutine setup_;
  // Drained by an idle source on the main loop.
  bridge::MainQueue queue_{[this] {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer self) -> gboolean {
          static_cast<DesktopShell*>(self)->queue_.run_pending();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }};
  std::shared_ptr<AssetScope> scope_ = std::make_shared<AssetScope>();
  std::unique_ptr<Schemes> schemes_;
  std::unique_ptr<PageBridge> bridge_;
  MainWindow window_;
  std::string user_script_;
  WebKitWebContext* web_context_ = nullptr;
};

// --- start ----------------------------------------------------------------------

void DesktopShell::build(ApplicationContext ctx) {
  context_ = std::make_unique<ApplicationContext>(std::move(ctx));
#ifdef QM_DEVELOPMENT
  if (options_.test_hooks) {
    auto rules = std::make_shared<AccessRules>(*context_->access);
    add_plugin(make_test_plugin(*rules));
    context_->access = std::move(rules);
  }
#endif
  // Before GTK starts: GDK takes the window class from the program name once,
  // at start-up, and a renamed copy must still match the desktop entry.
  g_set_prgname("quillmere");
  if (!gtk_init_check(nullptr, nullptr)) fatal("error while running application: failed to open display");
  g_set_application_name(context_->product_name.c_str());

  web_context_ = webkit_web_context_new();
  schemes_ = std::make_unique<Schemes>(*context_, scope_, queue_);
  schemes_->register_on(web_context_);
  bridge_ = std::make_unique<PageBridge>(
      PageBridge::Parts{*this, *context_, plugins_, *events_, queue_, invoke_});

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
                                          return static_cast<DesktopShell*>(self2)->window_.view();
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
  MainWindow::Parts parts;
  parts.web_context = web_context_;
  parts.content = bridge_->make_content(user_script_);
  if (!options_.page_script.empty()) add_page_world_script(parts.content);
  parts.automation = options_.automation;
  parts.navigation_allowed = [this](std::string_view uri) { return navigation_allowed(uri); };
  parts.page_committed = [this] { events_->page_committed(); };
  window_.create(*cfg, context_->default_icon, std::move(parts));
  bridge_->set_view(window_.view());
}

// The window tests' own script (their clock of the page's timers): in the
// page's world, before any script of the page, in the program's pages only.
void DesktopShell::add_page_world_script(WebKitUserContentManager* content) const {
  gchar* text = nullptr;
  GError* e = nullptr;
  if (!g_file_get_contents(options_.page_script.c_str(), &text, nullptr, &e)) {
    std::string m = "error while running application: cannot read " + options_.page_script + ": " + gerror_text(e);
    g_clear_error(&e);
    fatal(m);
  }
  const char* allow[] = {"app://localhost/*", nullptr};
  WebKitUserScript* s = webkit_user_script_new(text, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  g_free(text);
  webkit_user_content_manager_add_script(content, s);
  webkit_user_script_unref(s);
}

void DesktopShell::run() {
  create_window();
  // Set-up runs before the page exists, so every call finds its state.
  if (setup_) setup_(*this);
  // The page draws the frame itself (its drag regions, the resize zones
  // along the edges): the native one that the configuration names goes.
  window_.set_decorated(false);

  const WindowConfig* cfg = context_->window("main");
  std::string url = "app://localhost/" + cfg->url;
  if (!options_.start_url.empty()) url = options_.start_url;
  webkit_web_view_load_uri(window_.view(), url.c_str());
  // Mapped only once the load is asked for: a window shown first has the
  // view lay itself out and draw (waiting on a web process still starting)
  // before the web process hears of the page.
  window_.show(*cfg);
  gtk_widget_grab_focus(GTK_WIDGET(window_.view()));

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
    if (a.rfind("--test-page-script=", 0) == 0) {
      o.page_script = std::string(a.substr(std::strlen("--test-page-script=")));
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
