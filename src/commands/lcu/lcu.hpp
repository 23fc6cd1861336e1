#pragma once
// The League client link's base: the client's credentials and the state that
// holds them, finding the running client in /proc, the watcher that keeps
// them current, and the authenticated REST access every League-client command
// goes through.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// What a watcher pass found compared with what was stored.
enum class LcuChange { none, detected, gone, restarted };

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

bool lcu_state_is_connected(const LcuState& state);

// "Authorization: Basic base64(riot:<token>)", for the REST client and the
// WebSocket upgrade alike.
std::string base64_encode(std::string_view bytes);
std::string lcu_basic_authorization(const LcuCredentials& c);

// ---- discovery ----

struct ProcessEntry {
  std::string name;               // the kernel's process name, at most 15 bytes
  std::vector<std::string> args;  // the command line; the first is the program
};

// The watcher's snapshot of the process table, refreshed in place from
// `root` (the real /proc, or a folder laid out like it in tests).
class ProcessTable {
 public:
  explicit ProcessTable(std::filesystem::path root = "/proc") : root_(std::move(root)) {}

  // Lists every process anew: gone ones are dropped, names and command
  // lines of the others are read again. Nothing else is gathered.
  void refresh();
  const std::unordered_map<pid_t, ProcessEntry>& processes() const { return processes_; }

 private:
  std::filesystem::path root_;
  std::unordered_map<pid_t, ProcessEntry> processes_;
};

struct DiscoveryOptions {
  // The loopback probe of cached credentials gives up after this long.
  std::chrono::milliseconds probe_timeout{250};
  // Tests keep the scan to their own simulated client; empty: every process.
  std::function<bool(pid_t, const ProcessEntry&)> accept;
};

// The credentials of one process's command line, when it is a League client
// user-interface process and carries both arguments.
std::optional<LcuCredentials> credentials_from_process(const ProcessEntry& p);

// Rest of a "--app-port=" argument as a port: an optional "+", then ASCII
// digits (leading zeros allowed), at most 65535.
std::optional<std::uint16_t> parse_lcu_port(std::string_view text);

// True when a TCP connection to 127.0.0.1:port is accepted within `timeout`;
// the connection is closed at once without a byte sent.
bool probe_loopback_port(std::uint16_t port, std::chrono::milliseconds timeout);

// One discovery pass: cached credentials whose port still accepts a
// connection are kept; otherwise the process table is refreshed and scanned.
// Never fails.
std::optional<LcuCredentials> discover_lcu(ProcessTable& table, const std::optional<LcuCredentials>& cached,
                                           const DiscoveryOptions& options = {});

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

// The pause after each pass: `interval` long, cut short when `stop` is
// requested.
using WatcherPause = std::function<void(std::chrono::milliseconds interval, std::stop_token stop)>;

// The standard pause, on the monotonic clock.
void pause_on_steady_clock(std::chrono::milliseconds interval, std::stop_token stop);

struct WatcherOptions {
  std::filesystem::path proc_root = "/proc";
  std::chrono::milliseconds interval{3'000};
  DiscoveryOptions discovery;
  // How the time between passes passes; a test puts its own clock here.
  WatcherPause pause = pause_on_steady_clock;
};

// The thread body that set-up starts. It returns only when `LcuState` or
// `WsTaskState` is not registered, a programming error it reports as a panic.
void lcu_watcher_thread(App& app, WatcherHooks hooks);

// The same loop with its options, ending when `stop` is requested (tests).
// Each pass: copy the cache, discover, compare and store, act, report, pause.
void run_lcu_watcher(App& app, const WatcherHooks& hooks, const WatcherOptions& options, std::stop_token stop);

// The fixed console lines of the three transitions.
std::string lcu_detected_line(std::uint16_t port);
std::string lcu_restarted_line(std::uint16_t port);
inline constexpr std::string_view lcu_disconnected_line = "LCU disconnected";

// ---- REST access ----

// The text of a request that could not even start because the client could
// not be built (an unusable `lcu_root_certificate`).
inline constexpr std::string_view lcu_client_build_error = "failed to build LCU HTTP client";
inline constexpr std::string_view lcu_not_connected = "LCU not connected";
// The answer of a League-client command while no client is known: of the
// kind `not_connected`, which is never reported.
inline Error lcu_not_connected_error() { return err(std::string(lcu_not_connected), ErrorKind::not_connected); }

// Bounds of every League-client request: a client that accepts and never
// answers cannot hold a command (or a lock held across one) forever.
inline constexpr std::chrono::milliseconds lcu_connect_timeout{2'000};
inline constexpr std::chrono::milliseconds lcu_total_timeout{10'000};

// A client trusting only `root_pem` (no system store, no default paths, no
// host-name check: the endpoint is always 127.0.0.1), never through a proxy,
// no redirects. Fails with lcu_client_build_error when the PEM is unusable.
Result<net::HttpClient> make_lcu_http_client(std::string_view root_pem);

// One request on `client`: body text on a 2xx status, else the error
// "LCU {method} {redacted path} → {code} {reason}", or the transport's text.
rt::Task<Result<std::string>> lcu_request(net::HttpClient client, LcuCredentials creds, std::string method,
                                          std::string path, std::optional<std::string> json_body);

// The three operations on a League-client link's client (LcuState::http());
// one that could not be built answers its error. `path` begins with "/" and
// is used unchanged: callers encode what comes from input.
using LcuHttp = Result<net::HttpClient>;
rt::Task<Result<std::string>> lcu_get(LcuHttp http, LcuCredentials creds, std::string path);
rt::Task<Result<std::string>> lcu_send(LcuHttp http, LcuCredentials creds, std::string method, std::string path,
                                       std::optional<Json> body);
rt::Task<Result<std::string>> lcu_put(LcuHttp http, LcuCredentials creds, std::string path,
                                      std::optional<std::int64_t> body);

// The segment after every "puuid" segment, and any query, become "<redacted>".
std::string redact_request_path(std::string_view path);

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

// ---- platform id ----

// The region of "/riotclient/region-locale", upper-cased, to its platform id.
std::optional<std::string> region_to_platform_id(std::string_view region);

rt::Task<Result<Json>> lcu_get_platform_id(std::shared_ptr<LcuState> state);

// `lcu_is_connected` and `lcu_get_platform_id`.
void register_lcu_commands(CommandTable& table);

}  // namespace qm
