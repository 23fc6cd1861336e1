#pragma once
// The League client link's base, as the other command areas and start-up use
// it: the client's credentials and the state that holds them, the watcher
// that keeps them current (started by set-up), and the authenticated REST
// access every League-client command goes through. How the client is found
// and the watcher's and the REST client's rules are the area's own
// (lcu_internal.hpp).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "dispatch/app.hpp"
#include "json/json.hpp"
#include "net/http.hpp"
#include "runtime/runtime.hpp"
#include "telemetry/reports.hpp"

namespace qm {

class CommandTable;

// ---- credentials ----

// The port and access token from the client's command line. Plain values:
// whoever needs them takes a copy.
struct LcuCredentials {
  std::uint16_t port = 0;
  std::string token;  // exactly as it followed the argument prefix; may be empty

  bool operator==(const LcuCredentials&) const = default;
};

// Shows the port and only the token's length: test failures and logs never
// carry the token.
std::ostream& operator<<(std::ostream& os, const LcuCredentials& c);

// What a watcher pass found compared with what was stored (its values are
// the watcher's business: lcu_internal.hpp).
enum class LcuChange;

// The League-client link of the process, built at start-up: the HTTP client
// every League-client request goes through (trusting only
// `lcu_root_certificate`, see make_lcu_http_client) and that root for the
// WebSocket, both fixed for the state's life; and one mutex around the
// optional credentials. The watcher is the only writer of the credentials;
// every League-client command copies them out before any network work. The
// lock is only ever held for a copy, a comparison, a store or a test.
class LcuState {
 public:
  // An unusable root (the default: none) leaves the client's build error,
  // which every request then answers.
  explicit LcuState(std::string root_pem = {});

  const Result<net::HttpClient>& http() const { return http_; }
  const std::string& root_pem() const { return root_pem_; }

  std::optional<LcuCredentials> credentials() const;
  bool is_connected() const;
  // Stores `found` and says which transition that was.
  LcuChange update(const std::optional<LcuCredentials>& found);

 private:
  const std::string root_pem_;
  const Result<net::HttpClient> http_;
  mutable std::mutex mutex_;
  std::optional<LcuCredentials> credentials_;
};

// "Authorization: Basic base64(riot:<token>)", for the REST client and the
// WebSocket upgrade alike.
std::string lcu_basic_authorization(const LcuCredentials& c);

// ---- watcher ----

// The League client watcher: one plain thread for the life of the process.
// Every three seconds it looks for the client, keeps `LcuState` current,
// starts, aborts and restarts the WebSocket task, writes one console line per
// change and tells the page "lcu-status" on every pass.

// One mutex around the handle of the running WebSocket task; the watcher is
// its only user.
class WsTaskState {
 public:
  // Puts `handle` in; one already there is released without aborting it.
  void put(rt::TaskHandle handle);
  std::optional<rt::TaskHandle> take();
  bool has_task() const;

 private:
  mutable std::mutex mutex_;
  std::optional<rt::TaskHandle> handle_;
};

// What the WebSocket side plugs into the watcher. Each hook runs on the
// watcher thread with no lock held; an empty hook is skipped.
struct WatcherHooks {
  // Starts the WebSocket task with a copy of the new credentials.
  std::function<rt::TaskHandle(App&, const LcuCredentials&)> start_ws_task;
  // The client went away: the old task has been aborted. Resets the
  // champion-select state and tells the page.
  std::function<void(App&)> client_gone;
  // The client restarted: the old task has been aborted, the new one is not
  // started yet.
  std::function<void(App&)> client_restarted;
};

// The thread body that set-up starts. It returns only when `LcuState` or
// `WsTaskState` is not registered, a programming error it reports as a panic.
void lcu_watcher_thread(App& app, WatcherHooks hooks);

// ---- REST access ----

inline constexpr std::string_view lcu_not_connected = "LCU not connected";
// The answer of a League-client command while no client is known: of the
// kind `not_connected`, which is never reported.
inline Error lcu_not_connected_error() { return err(std::string(lcu_not_connected), ErrorKind::not_connected); }

// The three operations on a League-client link's client (LcuState::http());
// one that could not be built answers its error. `path` begins with "/" and
// is used unchanged: callers encode what comes from input.
using LcuHttp = Result<net::HttpClient>;
rt::Task<Result<std::string>> lcu_get(LcuHttp http, LcuCredentials creds, std::string path);
rt::Task<Result<std::string>> lcu_send(LcuHttp http, LcuCredentials creds, std::string method, std::string path,
                                       std::optional<Json> body);
rt::Task<Result<std::string>> lcu_put(LcuHttp http, LcuCredentials creds, std::string path,
                                      std::optional<std::int64_t> body);

// The closing step of every League-client command: an error (other than one
// of the kind `not_connected`, "LCU not connected") is reported with the scope
// and whether the client was connected at this moment; the outcome passes on
// unchanged.
template <class T>
Result<T> report_command_error(const LcuState& state, std::string_view scope, Result<T> outcome) {
  if (!outcome && outcome.error_kind() != ErrorKind::not_connected) {
    report_lcu_error(scope, outcome.error(), state.is_connected());
  }
  return outcome;
}

// `lcu_is_connected` and `lcu_get_platform_id`.
void register_lcu_commands(CommandTable& table);

}  // namespace qm
