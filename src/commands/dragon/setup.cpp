// The static-data cache's part of set-up: its folder under the app data
// folder, the version it last resolved, and the shared state every `dd_`
// command takes.
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/console.hpp"
#include "commands/dragon/cache.hpp"
#include "commands/dragon/dragon.hpp"
#include "dispatch/app.hpp"
#include "settings/settings.hpp"
#include "telemetry/reports.hpp"

namespace qm {

void setup_dragon_cache(App& app) {
  auto data_dir = app.app_data_dir();
  if (!data_dir) fatal("failed to resolve app data dir");
  const auto cache_dir = *data_dir / "dragon_cache";
  std::error_code ec;
  std::filesystem::create_directories(cache_dir, ec);
  if (ec) fatal("failed to create dragon cache dir");

  auto version = dragon::read_version_file(cache_dir);
  if (version) {
    console_out("DDragon version (cached): " + *version);
  } else {
    console_out("DDragon version: not yet resolved (will fetch on first asset request)");
  }

  if (!app.allow_asset_directory(cache_dir)) fatal("failed to allow dragon cache in asset protocol scope");

  auto http = app.state().try_get<net::HttpClient>();
  if (!http) fatal("the shared HTTP client is not registered");

  const Settings& cfg = settings();
  app.state().manage(std::make_shared<dragon::DragonCacheState>(
      cache_dir, std::move(version), *http,
      dragon::Upstreams{cfg.ddragon_base_url, cfg.cdragon_base_url, cfg.queues_url}));
}

}  // namespace qm
