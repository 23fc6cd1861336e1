// The app plug-in: what the program is, for the page's about texts and the
// updater's comparison.
#include <webkit2/webkit2.h>

#include <cstdio>

#include "shell/gtk/context.hpp"
#include "shell/gtk/plugin.hpp"

namespace qm::desktop {

namespace {

class AppPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "app"; }

  bool handle(std::string_view command, const Json&, Responder respond) override {
    const auto& ctx = host_->context();
    if (command == "version") return respond(Answer::success(ctx.package.version_text)), true;
    if (command == "name") return respond(Answer::success(ctx.package.name)), true;
    if (command == "identifier") return respond(Answer::success(ctx.identifier)), true;
    if (command == "shell_version") {
      char v[64];
      std::snprintf(v, sizeof v, "webkitgtk %u.%u.%u", webkit_get_major_version(), webkit_get_minor_version(),
                    webkit_get_micro_version());
      return respond(Answer::success(std::string(v))), true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_app_plugin() { return std::make_unique<AppPlugin>(); }

}  // namespace qm::desktop
