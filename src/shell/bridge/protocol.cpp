#include "shell/bridge/protocol.hpp"

#include <memory>

#include "runtime/runtime.hpp"

namespace qm::bridge {

MainQueue::MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

void MainQueue::post(std::function<void()> f) {
  // The wake goes out under the lock: a run cannot start between the push and
  // the flag, so no item is left without one.
  std::lock_guard lock(mutex_);
  items_.push_back(std::move(f));
  cv_.notify_one();
  if (wake_ && !due_) {
    due_ = true;
    wake_();
  }
}

void MainQueue::run_pending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(items_);
    due_ = false;
  }
  for (auto& f : batch) rt::run_guarded("main queue", f);
}

bool MainQueue::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return cv_.wait_until(lock, deadline, [&] { return !items_.empty(); });
}

ReadCall read_call(std::string_view text) {
  ReadCall r;
  auto parsed = json::parse(text);
  if (!parsed) {
    r.parse_error = parsed.error();
    return r;
  }
  if (!parsed->is_object()) {
    r.problem = CallProblem::not_an_object;
    return r;
  }
  if (auto it = parsed->find("id"); it != parsed->end()) r.id = *it;
  auto cmd = parsed->find("cmd");
  if (cmd == parsed->end() || !cmd->is_string()) {
    r.problem = CallProblem::no_command;
    return r;
  }
  Call call{cmd->get<std::string>(), Json::object()};
  if (auto a = parsed->find("args"); a != parsed->end() && !a->is_null()) call.args = std::move(*a);
  r.call = std::move(call);
  return r;
}

Json envelope(const Answer& answer, const Json* id) {
  Json e = Json::object();
  if (id) e["id"] = *id;
  e["ok"] = answer.ok;
  if (answer.ok) {
    e["value"] = answer.value;
  } else {
    e["error"] = answer.error;
  }
  return e;
}

Json event_message(std::string_view event, Json payload) {
  Json line = Json::object();
  line["event"] = event;
  line["payload"] = std::move(payload);
  return line;
}

Responder queued_responder(MainQueue& queue, std::function<void(const Answer&)> deliver) {
  // Read and set only on the main thread, inside the queued work.
  auto answered = std::make_shared<bool>(false);
  auto target = std::make_shared<std::function<void(const Answer&)>>(std::move(deliver));
  return [&queue, answered, target](Answer a) {
    queue.post([answered, target, a = std::move(a)] {
      if (*answered) return;
      *answered = true;
      (*target)(a);
    });
  };
}

}  // namespace qm::bridge
