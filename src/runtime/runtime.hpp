#pragma once
// The asynchronous run time: one Asio pool for command tasks, the WebSocket
// task and timers; a separate pool for blocking file work; task spawning with
// a catch-all so that a failing task is reported and the program goes on.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

namespace qm::rt {

namespace asio = boost::asio;
template <class T>
using Task = asio::awaitable<T>;

// Called with the task's scope and the failure text when a spawned task ends
// by an exception. Start-up points it at the panic report.
using FailureReporter = std::function<void(std::string_view scope, std::string_view what)>;
void set_failure_reporter(FailureReporter reporter);
void report_task_failure(std::string_view scope, std::string_view what) noexcept;

// The text of an escaped exception, for reports: its what(), or
// "<non-string panic payload>" for anything that is not a std::exception.
std::string describe_exception(std::exception_ptr e);

class Runtime {
 public:
  // The process-wide run time, started on first use.
  static Runtime& get();

  asio::any_io_executor executor();
  asio::any_io_executor blocking_executor();

  // Runs the task on the pool; an exception that escapes it is reported
  // under `scope` and goes no further.
  void spawn(Task<void> task, std::string scope);

 private:
  Runtime();
  asio::thread_pool pool_;
  asio::thread_pool blocking_;
};

// A task that can be aborted from outside (the League client WebSocket task).
class TaskHandle {
 public:
  // Requests cancellation: the task's pending wait ends with
  // operation_aborted at its next suspension point.
  void abort();
  bool finished() const;

 private:
  friend TaskHandle spawn_abortable(Task<void>, std::string);
  struct State {
    asio::cancellation_signal signal;
    std::mutex mutex;
    std::atomic<bool> finished{false};
  };
  std::shared_ptr<State> state_;
};

TaskHandle spawn_abortable(Task<void> task, std::string scope);

// Runs `f` on the blocking pool and resumes on the caller's executor.
template <class F>
Task<std::invoke_result_t<F>> run_blocking(F f) {
  using R = std::invoke_result_t<F>;
  co_return co_await asio::co_spawn(
      Runtime::get().blocking_executor(), [f = std::move(f)]() mutable -> Task<R> { co_return f(); },
      asio::use_awaitable);
}

}  // namespace qm::rt
