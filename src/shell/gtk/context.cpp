#include "shell/gtk/context.hpp"

#include <pthread.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "settings/settings.hpp"
#include "telemetry/reports.hpp"

namespace qm::desktop {

namespace embedded {
extern const std::string_view app_config_json;
extern const std::string_view access_rules_json;
}  // namespace embedded

const WindowConfig* ApplicationContext::window(std::string_view label) const {
  for (const auto& w : windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

namespace {

[[noreturn]] void bad(const std::string& what) { throw std::runtime_error("application configuration: " + what); }

const Json& member(const Json& obj, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end()) bad(std::string("missing `") + name + "`");
  return *it;
}

std::string text(const Json& obj, const char* name) {
  const Json& v = member(obj, name);
  if (!v.is_string()) bad(std::string("`") + name + "` must be a string");
  return v.get<std::string>();
}

bool flag(const Json& obj, const char* name) {
  const Json& v = member(obj, name);
  if (!v.is_boolean()) bad(std::string("`") + name + "` must be a boolean");
  return v.get<bool>();
}

int number(const Json& obj, const char* name) {
  const Json& v = member(obj, name);
  if (!v.is_number_integer()) bad(std::string("`") + name + "` must be an integer");
  return v.get<int>();
}

SemVer parse_semver(const std::string& s) {
  SemVer v;
  char tail = 0;
  if (std::sscanf(s.c_str(), "%d.%d.%d%c", &v.major, &v.minor, &v.patch, &tail) != 3 || v.major < 0 ||
      v.minor < 0 || v.patch < 0) {
    bad("version is not a semantic version");
  }
  return v;
}

CspPolicy policy(const Json& obj, const std::string& analytics_origin) {
  if (!obj.is_object()) bad("a security policy must be an object");
  CspPolicy p;
  // Filled in the order the policy is specified; the map does not keep it.
  for (const char* d : {"connect-src", "default-src", "font-src", "img-src", "script-src", "style-src"}) {
    p[d] = text(obj, d);
  }
  if (!analytics_origin.empty()) p["connect-src"] += " " + analytics_origin;
  return p;
}

// "https://host[:port]" of a configured address, or empty.
std::string origin_of(const std::string& url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {};
  auto path = url.find_first_of("/?#", scheme_end + 3);
  return url.substr(0, path);
}

WindowConfig window_config(const Json& w) {
  WindowConfig c;
  c.label = text(w, "label");
  c.create = flag(w, "create");
  c.url = text(w, "url");
  c.title = text(w, "title");
  c.width = number(w, "width");
  c.height = number(w, "height");
  c.min_width = number(w, "minWidth");
  c.min_height = number(w, "minHeight");
  c.center = flag(w, "center");
  c.resizable = flag(w, "resizable");
  c.maximizable = flag(w, "maximizable");
  c.minimizable = flag(w, "minimizable");
  c.closable = flag(w, "closable");
  c.fullscreen = flag(w, "fullscreen");
  c.maximized = flag(w, "maximized");
  c.focus = flag(w, "focus");
  c.visible = flag(w, "visible");
  c.decorations = flag(w, "decorations");
  c.shadow = flag(w, "shadow");
  c.transparent = flag(w, "transparent");
  const Json& bg = member(w, "backgroundColor");
  if (!bg.is_array() || bg.size() != 4) bad("`backgroundColor` must be four numbers");
  for (std::size_t i = 0; i < 4; ++i) {
    if (!bg[i].is_number_unsigned() || bg[i].get<unsigned>() > 255) bad("`backgroundColor` must be four bytes");
    c.background[i] = static_cast<std::uint8_t>(bg[i].get<unsigned>());
  }
  c.always_on_top = flag(w, "alwaysOnTop");
  c.skip_taskbar = flag(w, "skipTaskbar");
  c.drag_drop = flag(w, "dragDropEnabled");
  c.incognito = flag(w, "incognito");
  c.zoom_hotkeys = flag(w, "zoomHotkeysEnabled");
  if (c.width < c.min_width || c.height < c.min_height) bad("window smaller than its minimum");
  return c;
}

struct ThreadJob {
  std::function<ApplicationContext()> body;
  std::unique_ptr<ApplicationContext> result;
  bool panicked = false;
};

void* context_thread_body(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  try {
    job->result = std::make_unique<ApplicationContext>(job->body());
  } catch (const std::exception& e) {
    panic_hook(e.what(), std::nullopt);
    job->panicked = true;
  } catch (...) {
    panic_hook("<non-string panic payload>", std::nullopt);
    job->panicked = true;
  }
  return nullptr;
}

}  // namespace

ApplicationContext build_context(const EmbeddedAssetTable& assets) {
  auto parsed = json::parse(embedded::app_config_json);
  if (!parsed) bad(parsed.error());
  const Json& doc = *parsed;
  const Settings& s = settings();

  ApplicationContext ctx;
  ctx.product_name = text(doc, "productName");
  const std::string version = text(doc, "version");
  ctx.identifier = text(doc, "identifier");

  const Json& app = member(doc, "app");
  for (const auto& w : member(app, "windows")) ctx.windows.push_back(window_config(w));
  if (!ctx.window("main")) bad("no window `main`");

  const Json& security = member(app, "security");
  const std::string analytics = origin_of(s.analytics_host);
  ctx.csp = policy(member(security, "csp"), analytics);
  ctx.dev_csp = policy(member(security, "devCsp"), analytics);

  const Json& build = member(doc, "build");
  ctx.dev_url = text(build, "devUrl");
  if (ctx.dev_url.rfind("http://", 0) != 0 || origin_of(ctx.dev_url).empty()) bad("`devUrl` is not a URL");
  ctx.frontend_dist = text(build, "frontendDist");
  for (const auto& i : member(member(doc, "bundle"), "icon")) ctx.bundle_icons.push_back(i.get<std::string>());

  // The updater's two build settings come from the settings in force.
  ctx.plugins = member(doc, "plugins");
  Json& updater = ctx.plugins["updater"];
  updater["endpoints"] = s.updater_endpoint.empty() ? Json::array() : Json::array({s.updater_endpoint});
  updater["pubkey"] = s.updater_pubkey;

  const Json& pkg = member(doc, "package");
  ctx.package.name = text(pkg, "name");
  ctx.package.version_text = text(pkg, "version");
  ctx.package.version = parse_semver(ctx.package.version_text);
  if (ctx.package.version_text != version) bad("package and configuration versions differ");
  ctx.package.description = text(pkg, "description");
  for (const auto& a : member(pkg, "authors")) ctx.package.authors.push_back(a.get<std::string>());
  ctx.package.package_name = text(pkg, "packageName");

  ctx.assets = std::make_shared<PageAssets>(assets);

  auto rules_doc = json::parse(embedded::access_rules_json);
  if (!rules_doc) bad("access rules: " + rules_doc.error());
  auto rules = AccessRules::from_json(*rules_doc);
  if (!rules) bad(rules.error());
  ctx.access = std::make_shared<AccessRules>(std::move(rules).value());

  ctx.default_icon = default_window_icon();
  return ctx;
}

ApplicationContext run_context_thread(std::function<ApplicationContext()> body) {
  ThreadJob job{std::move(body), nullptr, false};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, context_stack_size);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, context_thread_body, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  if (job.panicked || !job.result) {
    std::fprintf(stderr, "%s\n", std::string(context_panic_line).c_str());
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*job.result);
}

Icon default_window_icon() {
  // Drawn rather than stored: a navy square with softened corners, a light
  // triangle outline around a blue triangle, a blue bar beneath.
  Icon icon;
  icon.width = icon.height = 32;
  icon.rgba.assign(32 * 32 * 4, 0);
  auto inside_tri = [](double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
      return (px - rx) * (qy - ry) - (qx - rx) * (py - ry);
    };
    double d1 = side(x, y, ax, ay, bx, by), d2 = side(x, y, bx, by, cx, cy), d3 = side(x, y, cx, cy, ax, ay);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
  };
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      double px = x + 0.5, py = y + 0.5;
      // Corner softening: distance outside a rounded rectangle of radius 7.
      double cx = std::clamp(px, 7.0, 25.0), cy = std::clamp(py, 7.0, 25.0);
      double outside = std::hypot(px - cx, py - cy) - 7.0;
      double alpha = std::clamp(0.5 - outside, 0.0, 1.0);
      std::uint8_t r = 0x0d, g = 0x10, b = 0x24;
      bool outer = inside_tri(px, py, 16, 4, 28, 24, 4, 24);
      bool inner_hole = inside_tri(px, py, 16, 8.5, 24.5, 22, 7.5, 22);
      bool core = inside_tri(px, py, 16, 12, 21, 20.5, 11, 20.5);
      if (outer && !inner_hole) r = 0xe8, g = 0xec, b = 0xff;
      if (core) r = 0x3b, g = 0x82, b = 0xf6;
      if (py >= 26 && py <= 28 && px >= 9 && px <= 23) r = 0x60, g = 0xa5, b = 0xfa;
      std::uint8_t* p = &icon.rgba[(y * 32 + x) * 4];
      p[0] = r, p[1] = g, p[2] = b, p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }
  }
  return icon;
}

}  // namespace qm::desktop
