#pragma once
// The window's side of the page's channel: one script message handler with
// reply, in a script world of the program's own pages only. A call is read
// with the shared protocol, then goes through the access rules to a plug-in
// ("plugin:<name>|<command>") or to the dispatcher; its answer and every event
// leave through the one main-thread queue (docs/bridge.md).
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/app.hpp"
#include "dispatch/commands.hpp"
#include "shell/bridge/protocol.hpp"
#include "shell/gtk/context.hpp"
#include "shell/gtk/event_plugin.hpp"
#include "shell/gtk/plugin.hpp"

namespace qm::desktop {

// The page's own origin, app://localhost, and any address below it.
bool is_app_origin(std::string_view uri);

class PageBridge {
 public:
  struct Parts {
    App& app;
    const ApplicationContext& context;
    const std::vector<std::unique_ptr<Plugin>>& plugins;
    EventPlugin& events;
    bridge::MainQueue& queue;
    std::function<bool(App&, Invocation)> invoke;
  };

  explicit PageBridge(Parts parts) : parts_(std::move(parts)) {}

  // The content manager for the view: `script` (the bridge's own script and
  // the plug-ins' parts) at document start, and the message handler.
  WebKitUserContentManager* make_content(const std::string& script);
  void set_view(WebKitWebView* view) { view_ = view; }

  // On the main thread, from the queue: hands the event to the page if it
  // listens to it.
  void deliver_event(const std::string& name, const std::string& payload_json);

 private:
  struct PendingReply;

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle_call(const std::string& text, const std::shared_ptr<PendingReply>& pending);
  void route(bridge::Call call, const Responder& respond);
  void mark_first_call();

  Parts parts_;
  WebKitWebView* view_ = nullptr;
  std::atomic<bool> first_call_seen_{false};
};

}  // namespace qm::desktop
