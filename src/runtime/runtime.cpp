#include "runtime/runtime.hpp"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <thread>

namespace qm::rt {
namespace {

std::mutex reporter_mutex;
FailureReporter reporter;

unsigned pool_threads() {
  unsigned n = std::thread::hardware_concurrency();
  return std::clamp(n, 2u, 8u);
}

}  // namespace

std::string describe_exception(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "<non-string panic payload>";
  }
}

void set_failure_reporter(FailureReporter r) {
  std::lock_guard lock(reporter_mutex);
  reporter = std::move(r);
}

void report_task_failure(std::string_view scope, std::string_view what) noexcept {
  try {
    FailureReporter r;
    {
      std::lock_guard lock(reporter_mutex);
      r = reporter;
    }
    if (r) r(scope, what);
  } catch (...) {
    // Reporting must never fail further.
  }
}

Runtime::Runtime() : pool_(pool_threads()), blocking_(4) {}

Runtime& Runtime::get() {
  // Never destroyed: the process ends with _Exit while tasks may still run.
  static Runtime* instance = new Runtime();
  return *instance;
}

asio::any_io_executor Runtime::executor() { return pool_.get_executor(); }
asio::any_io_executor Runtime::blocking_executor() { return blocking_.get_executor(); }

void Runtime::spawn(Task<void> task, std::string scope) {
  asio::co_spawn(pool_, std::move(task), [scope = std::move(scope)](std::exception_ptr e) {
    if (e) report_task_failure(scope, describe_exception(e));
  });
}

void TaskHandle::abort() {
  if (!state_) return;
  asio::post(state_->strand, [state = state_] {
    {
      std::lock_guard lock(state->mutex);
      if (state->finished) return;
      // Before the body runs, Asio would still throw at its own first
      // co_await (see the class comment): the body sees the request and
      // never starts.
      if (!state->running) {
        state->abort_requested = true;
        return;
      }
    }
    state->signal.emit(asio::cancellation_type::terminal);
  });
}

Task<void> TaskHandle::body(std::shared_ptr<State> state, Task<void> task) {
  co_await asio::this_coro::throw_if_cancelled(false);
  bool aborted = false;
  {
    std::lock_guard lock(state->mutex);
    state->running = true;
    aborted = state->abort_requested;
  }
  if (!aborted) co_await std::move(task);
}

Task<void> throw_if_aborted() {
  auto cs = co_await asio::this_coro::cancellation_state;
  if (cs.cancelled() != asio::cancellation_type::none) {
    throw boost::system::system_error(asio::error::operation_aborted);
  }
}

bool TaskHandle::finished() const { return !state_ || state_->finished; }

TaskHandle spawn_abortable(Task<void> task, std::string scope) {
  TaskHandle h;
  h.state_ = std::make_shared<TaskHandle::State>();
  auto state = h.state_;
  state->strand = asio::make_strand(Runtime::get().executor());
  asio::co_spawn(state->strand, TaskHandle::body(state, std::move(task)),
                 asio::bind_cancellation_slot(
                     state->signal.slot(), [state, scope = std::move(scope)](std::exception_ptr e) {
                       state->finished = true;
                       if (!e) return;
                       try {
                         std::rethrow_exception(e);
                       } catch (const boost::system::system_error& se) {
                         if (se.code() == asio::error::operation_aborted) return;
                         report_task_failure(scope, se.what());
                       } catch (...) {
                         report_task_failure(scope, describe_exception(std::current_exception()));
                       }
                     }));
  return h;
}

}  // namespace qm::rt
