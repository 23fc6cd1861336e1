#pragma once
// The application context: the whole compiled-in configuration (package,
// window "main", security policies, plug-in settings), the page assets and
// the access rules, assembled once at start-up on a thread of its own.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "shell/gtk/access.hpp"
#include "shell/gtk/page_assets.hpp"

namespace qm::desktop {

struct SemVer {
  int major = 0, minor = 0, patch = 0;
};

struct PackageInfo {
  std::string name;
  std::string version_text;
  SemVer version;
  std::string description;
  std::vector<std::string> authors;
  std::string package_name;
};

struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool center = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false;
  bool focus = true, visible = true;
  bool decorations = true, shadow = true, transparent = false;
  std::array<std::uint8_t, 4> background{0, 0, 0, 255};
  bool always_on_top = false, skip_taskbar = false;
  bool drag_drop = true, incognito = false, zoom_hotkeys = false;
};

struct Icon {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, 4 bytes a pixel
};

struct ApplicationContext {
  std::string product_name;
  std::string identifier;
  std::vector<WindowConfig> windows;
  CspPolicy csp;      // what the built program sends
  CspPolicy dev_csp;  // only for pages of the development URL
  std::string dev_url;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  Json plugins = Json::object();  // plug-in name -> its settings
  PackageInfo package;
  Icon default_icon;
  std::shared_ptr<const PageAssets> assets;
  std::shared_ptr<const AccessRules> access;

  const WindowConfig* window(std::string_view label) const;
};

// Assembles the context from the compiled-in configuration and the settings
// in force. Throws on anything malformed: a programming error of the build.
ApplicationContext build_context(const EmbeddedAssetTable& assets);

// Runs `body` on a thread with an 8 MiB stack and waits for it. A thread that
// cannot start is fatal; a body that throws is reported as a panic, then one
// fixed line goes to standard error and the process ends with 101.
ApplicationContext run_context_thread(std::function<ApplicationContext()> body);

inline constexpr std::size_t context_stack_size = 8u * 1024u * 1024u;
inline constexpr std::string_view context_panic_line =
    "quillmere: the generated application context panicked during creation";

// The program's logo as a 32 x 32 RGBA picture.
Icon default_window_icon();

}  // namespace qm::desktop
