// The opener plug-in: web, mail and phone addresses go to the system's
// default handler through GIO (never a shell), and a file can be shown in its
// folder. The scheme list is checked here, whatever the page did.
#include <gio/gio.h>

#include "shell/gtk/context.hpp"
#include "shell/gtk/plugin.hpp"

namespace qm::desktop {

namespace embedded {
extern const std::string_view opener_script;
}

namespace {

Status launch(const std::string& uri) {
  GError* e = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &e)) {
    std::string m = e && e->message ? e->message : "no application to open it";
    g_clear_error(&e);
    return err("Failed to open " + uri + ": " + m);
  }
  return ok_status();
}

class OpenerPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "opener"; }
  std::string_view page_script() const override { return embedded::opener_script; }

  bool handle(std::string_view command, const Json& args, Responder respond) override {
    const std::string cmd(command);
    if (cmd == "open_url") {
      auto url = read_arg<std::string>(cmd, args, "url");
      if (!host_->context().access->opener_allows(url)) {
        respond(Answer::failure("Not allowed to open url " + url));
        return true;
      }
      auto st = launch(url);
      respond(st ? Answer::success(nullptr) : Answer::failure(st.error()));
      return true;
    }
    if (cmd == "reveal_item_in_dir") {
      auto path = read_arg<std::string>(cmd, args, "path");
      std::error_code ec;
      std::filesystem::path p(path);
      if (!p.is_absolute() || !std::filesystem::exists(p, ec)) {
        respond(Answer::failure("Failed to reveal " + path + ": no such file"));
        return true;
      }
      GFile* dir = g_file_new_for_path(p.parent_path().c_str());
      char* uri = g_file_get_uri(dir);
      auto st = launch(uri);
      g_free(uri);
      g_object_unref(dir);
      respond(st ? Answer::success(nullptr) : Answer::failure(st.error()));
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin() { return std::make_unique<OpenerPlugin>(); }

}  // namespace qm::desktop
