#pragma once
// The program's two address schemes in the web view: app://localhost, the
// page from memory with its security policy, and asset://localhost, local
// files of the allowed scope (docs/bridge.md). Both finish on the main
// thread; all but the page's small files are read on the blocking pool.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/bridge/protocol.hpp"
#include "shell/gtk/asset_scope.hpp"
#include "shell/gtk/context.hpp"

namespace qm::desktop {

class Schemes {
 public:
  Schemes(const ApplicationContext& context, std::shared_ptr<AssetScope> scope, bridge::MainQueue& queue)
      : context_(context), scope_(std::move(scope)), queue_(queue) {}

  void register_on(WebKitWebContext* web_context);

 private:
  static void on_app_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer self);
  static void finish(WebKitURISchemeRequest* request, int status,
                     const std::vector<std::pair<std::string, std::string>>& headers, std::string body);

  const ApplicationContext& context_;
  std::shared_ptr<AssetScope> scope_;
  bridge::MainQueue& queue_;
};

}  // namespace qm::desktop
