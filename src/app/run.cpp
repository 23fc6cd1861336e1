#include "app/run.hpp"

#include <csignal>
#include <system_error>
#include <thread>

#include <pthread.h>

#include "base/console.hpp"
#include "commands/dragon/dragon.hpp"
#include "commands/lcu/lcu.hpp"
#include "commands/lcu_ws/lcu_ws.hpp"
#include "commands/lolalytics_scraper/lolalytics.hpp"
#include "commands/perks/perks.hpp"
#include "commands/riot/riot.hpp"
#include "net/http.hpp"
#include "net/tls.hpp"
#include "settings/settings.hpp"
#include "telemetry/reports.hpp"
#include "telemetry/telemetry.hpp"

namespace qm {

void start_process_services() {
  // A peer that closes its socket must not end the program.
  std::signal(SIGPIPE, SIG_IGN);

  auto s = load_settings();
  if (!s) {
    console_err("quillmere: " + s.error());
    std::_Exit(1);
  }
  install_settings(std::move(s).value());

  // Another profile installed first wins; ours is dropped without a word.
  (void)net::install_process_tls_profile();

  init_telemetry(settings().analytics_project_key, settings().analytics_host);
  install_panic_hook();
}

void register_shared_state(App& app) {
  const Settings& cfg = settings();
  auto& registry = app.state();
  registry.manage(std::make_shared<LcuState>(cfg.lcu_root_certificate));
  registry.manage(std::make_shared<RunePageState>());
  registry.manage(std::make_shared<WsTaskState>());
  registry.manage(std::make_shared<ChampSelectState>());
  registry.manage(std::make_shared<ProxyConfig>(ProxyConfig{cfg.riot_relay_base_url, cfg.relay_api_key}));
  registry.manage(std::make_shared<QuillmereApiKey>(QuillmereApiKey{cfg.relay_api_key}));
  registry.manage(std::make_shared<StatsRelayAddress>(StatsRelayAddress{cfg.stats_relay_base_url}));
  net::ClientOptions http;
  http.extra_ca_pem = cfg.extra_ca_certificate;
  registry.manage(std::make_shared<net::HttpClient>(http));
}

void setup(App& app) {
  setup_dragon_cache(app);

  WatcherHooks hooks = lcu_ws_watcher_hooks();
  try {
    std::thread([&app, hooks = std::move(hooks)] {
      pthread_setname_np(pthread_self(), "lcu-watcher");
      lcu_watcher_thread(app, hooks);
    }).detach();
  } catch (const std::system_error&) {
    fatal("failed to spawn thread");
  }
}

}  // namespace qm
