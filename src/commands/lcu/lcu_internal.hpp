#pragma once
// What the League client link's own files share, and the tests that check
// them: the discovery in /proc, the watcher's loop with its seams, the REST
// client's rules and the platform id. Other layers include lcu.hpp only.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/lcu/lcu.hpp"

namespace qm {

// ---- credentials ----

// What LcuState::update saw: the first credentials, none any more, or others
// than before (the client restarted).
enum class LcuChange { none, detected, gone, restarted };

// lcu_is_connected's answer.
bool lcu_state_is_connected(const LcuState& state);

// Standard base64 with padding: the Basic authorization's encoding.
std::string base64_encode(std::string_view bytes);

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

// The segment after every "puuid" segment, and any query, become "<redacted>".
std::string redact_request_path(std::string_view path);

// ---- platform id ----

// The region of "/riotclient/region-locale", upper-cased, to its platform id.
std::optional<std::string> region_to_platform_id(std::string_view region);

rt::Task<Result<Json>> lcu_get_platform_id(std::shared_ptr<LcuState> state);

}  // namespace qm
