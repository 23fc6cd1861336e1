#include "commands/lcu/lcu_internal.hpp"

#include <condition_variable>
#include <exception>

#include "base/console.hpp"
#include "telemetry/reports.hpp"

namespace qm {
namespace {

void abort_task(std::optional<rt::TaskHandle> handle) {
  if (handle) handle->abort();
}

class Watcher {
 public:
  Watcher(App& app, const WatcherHooks& hooks, const WatcherOptions& options, std::shared_ptr<LcuState> lcu,
          std::shared_ptr<WsTaskState> ws)
      : app_(app),
        hooks_(hooks),
        options_(options),
        table_(options.proc_root),
        lcu_(std::move(lcu)),
        ws_(std::move(ws)) {}

  void pass() {
    try {
      act();
    } catch (...) {
      // One failed pass must not end the watcher: report it and go on; the
      // next pass starts from what LcuState holds and repairs a missing task.
      const std::string message = "watcher pass failed: " + rt::describe_exception(std::current_exception());
      console_err("[lcu] " + message);
      report_error("lcu", message);
    }
    try {
      app_.emit("lcu-status", lcu_->is_connected());
    } catch (...) {
      // A page that cannot be told now is told on the next pass.
    }
  }

 private:
  void act() {
    const auto cached = lcu_->credentials();
    const auto found = discover_lcu(table_, cached, options_.discovery);
    // The line is written after LcuState is released: a slow console never
    // holds up a command that reads the credentials.
    switch (lcu_->update(found)) {
      case LcuChange::none:
        if (found && !ws_->has_task()) start_task(*found);
        break;
      case LcuChange::detected:
        console_out(lcu_detected_line(found->port));
        start_task(*found);
        break;
      case LcuChange::gone:
        console_out(lcu_disconnected_line);
        abort_task(ws_->take());
        if (hooks_.client_gone) hooks_.client_gone(app_);
        break;
      case LcuChange::restarted:
        console_out(lcu_restarted_line(found->port));
        abort_task(ws_->take());
        if (hooks_.client_restarted) hooks_.client_restarted(app_);
        start_task(*found);
        break;
    }
  }

  void start_task(const LcuCredentials& creds) {
    if (!hooks_.start_ws_task) return;
    ws_->put(hooks_.start_ws_task(app_, creds));
  }

  App& app_;
  const WatcherHooks& hooks_;
  const WatcherOptions& options_;
  ProcessTable table_;
  std::shared_ptr<LcuState> lcu_;
  std::shared_ptr<WsTaskState> ws_;
};

}  // namespace

void WsTaskState::put(rt::TaskHandle handle) {
  std::lock_guard lock(mutex_);
  handle_ = std::move(handle);
}

std::optional<rt::TaskHandle> WsTaskState::take() {
  std::lock_guard lock(mutex_);
  auto out = std::move(handle_);
  handle_.reset();
  return out;
}

bool WsTaskState::has_task() const {
  std::lock_guard lock(mutex_);
  return handle_.has_value();
}

std::string lcu_detected_line(std::uint16_t port) { return "LCU detected \u2014 port: " + std::to_string(port); }
std::string lcu_restarted_line(std::uint16_t port) { return "LCU restarted \u2014 port: " + std::to_string(port); }

void run_lcu_watcher(App& app, const WatcherHooks& hooks, const WatcherOptions& options, std::stop_token stop) {
  auto lcu = app.state().try_get<LcuState>();
  auto ws = app.state().try_get<WsTaskState>();
  if (!lcu || !ws) {
    panic_hook("the League client watcher needs LcuState and WsTaskState registered", std::nullopt);
    return;
  }
  Watcher watcher(app, hooks, options, std::move(lcu), std::move(ws));
  const WatcherPause& pause = options.pause ? options.pause : WatcherPause(pause_on_steady_clock);
  while (!stop.stop_requested()) {
    watcher.pass();
    pause(options.interval, stop);
  }
}

void pause_on_steady_clock(std::chrono::milliseconds interval, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, interval, [] { return false; });
}

void lcu_watcher_thread(App& app, WatcherHooks hooks) {
  const WatcherOptions options;
  std::stop_source never;
  run_lcu_watcher(app, hooks, options, never.get_token());
}

}  // namespace qm
