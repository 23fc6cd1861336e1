#include "commands/lcu_ws/lcu_ws.hpp"
#include "commands/lcu_ws/ws_session.hpp"
#include "settings/settings.hpp"

namespace qm {

rt::Task<void> lcu_ws_task(App& app, LcuCredentials credentials, ChampSelectGeneration generation) {
  lcu_ws::SessionContext ctx{app, generation, {}, {}, lcu_ws::WsDiagnostics::standard()};
  ctx.connect = [credentials]() {
    lcu_ws::WsEndpoint endpoint;
    endpoint.port = credentials.port;
    endpoint.authorization = lcu_basic_authorization(credentials);
    endpoint.root_pem = settings().lcu_root_certificate;
    return lcu_ws::open_lcu_ws(std::move(endpoint));
  };
  ctx.get = [credentials](std::string path) { return lcu_get(credentials, std::move(path)); };
  lcu_ws::SteadyWsClock clock;
  co_await lcu_ws::run_lcu_ws_supervisor([&ctx]() { return lcu_ws::lcu_ws_session(ctx); }, clock, ctx.diagnostics);
}

rt::TaskHandle start_lcu_ws_task(App& app, const LcuCredentials& credentials) {
  // The generation is read here, on the watcher's thread right after its
  // reset, not when the task first runs: an abort that comes first must
  // find the task already bound to the old generation.
  return rt::spawn_abortable(lcu_ws_task(app, credentials, champ_select_generation(app)), "lcu_ws");
}

WatcherHooks lcu_ws_watcher_hooks() {
  WatcherHooks hooks;
  hooks.start_ws_task = start_lcu_ws_task;
  hooks.client_gone = announce_champ_select_reset;
  hooks.client_restarted = announce_champ_select_reset;
  return hooks;
}

}  // namespace qm
