#pragma once
// The League client watcher: one plain thread for the life of the process.
// Every three seconds it looks for the client, keeps `LcuState` current,
// starts, aborts and restarts the WebSocket task, writes one console line per
// change and tells the page "lcu-status" on every pass.
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

#include "commands/lcu/lcu.hpp"
#include "runtime/runtime.hpp"
#include "shell/app.hpp"

namespace qm {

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

struct WatcherOptions {
  std::filesystem::path proc_root = "/proc";
  std::chrono::milliseconds interval{3'000};
  DiscoveryOptions discovery;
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

}  // namespace qm
