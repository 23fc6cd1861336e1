#include "commands/lcu_ws/lcu_ws.hpp"
#include "commands/lcu_ws/ws_session.hpp"

namespace qm {

rt::Task<void> lcu_ws_task(App& app, LcuCredentials credentials, ChampSelectGeneration generation) {
  // The watcher that starts this task runs only with the link registered;
  // without it the stream trusts no root and its GETs answer the build error.
  auto lcu = app.state().try_get<LcuState>();
  if (!lcu) lcu = std::make_shared<LcuState>();
  lcu_ws::SessionContext ctx{app, generation, {}, {}, lcu_ws::WsDiagnostics::standard()};
  ctx.connect = [credentials, root = lcu->root_pem()]() {
    lcu_ws::WsEndpoint endpoint;
    endpoint.port = credentials.port;
    endpoint.authorization = lcu_basic_authorization(credentials);
    endpoint.root_pem = root;
    return lcu_ws::open_lcu_ws(std::move(endpoint));
  };
  ctx.get = [credentials, http = lcu->http()](std::string path) { return lcu_get(http, credentials, std::move(path)); };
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
