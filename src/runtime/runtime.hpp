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

// Runs `f` where nothing may escape (a thread's own loop, a C callback): what
// it throws is reported under `scope` and goes no further. Answers whether
// `f` ran to its end.
template <class F>
bool run_guarded(std::string_view scope, F&& f) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    report_task_failure(scope, describe_exception(std::current_exception()));
    return false;
  }
}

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
//
// The task runs on a strand of its own and the abort is delivered on that
// strand, so it always finds the task suspended in a wait: that wait ends with
// operation_aborted (thrown by use_awaitable, or the error code of as_tuple).
// A task that goes on after a wait whose failure it takes as a value calls
// `throw_if_aborted` before its next wait. Asio's own throw at the next
// co_await is off in these tasks: g++ 12 ends the program when that throw
// comes out of await_transform.
class TaskHandle {
 public:
  // Requests cancellation; a task that has not started yet does not start.
  // Returns at once; the task ends at its wait.
  void abort();
  bool finished() const;

 private:
  friend TaskHandle spawn_abortable(Task<void>, std::string);
  struct State {
    asio::any_io_executor strand;
    asio::cancellation_signal signal;  // used on `strand` only
    std::mutex mutex;
    std::atomic<bool> finished{false};
    bool running = false;          // under `mutex`
    bool abort_requested = false;  // under `mutex`
  };
  static Task<void> body(std::shared_ptr<State> state, Task<void> task);
  std::shared_ptr<State> state_;
};

TaskHandle spawn_abortable(Task<void> task, std::string scope);

// Throws operation_aborted when the calling task has been aborted.
Task<void> throw_if_aborted();

// Runs `f` on the blocking pool and resumes on the caller's executor.
template <class F>
Task<std::invoke_result_t<F>> run_blocking(F f) {
  using R = std::invoke_result_t<F>;
  // Named, not a temporary inside the co_await: g++ 12 destroys a closure
  // temporary there twice.
  auto job = [f = std::move(f)]() mutable -> Task<R> { co_return f(); };
  co_return co_await asio::co_spawn(Runtime::get().blocking_executor(), std::move(job), asio::use_awaitable);
}

}  // namespace qm::rt
