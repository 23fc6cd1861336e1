// The stdio host: the whole back end behind a line protocol instead of a
// window. One JSON object per line in ({"id", "cmd", "args"}), one per line
// out (answers and events). Everything that reaches stdout is written by the
// main thread in the order it was queued, like the window's page bridge.
#include "shell/headless/headless.hpp"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/command_table.hpp"
#include "app/run.hpp"
#include "base/console.hpp"
#include "runtime/runtime.hpp"
#include "shell/bridge/protocol.hpp"

namespace qm {
namespace {

using bridge::MainQueue;

class HeadlessApp final : public App {
 public:
  explicit HeadlessApp(MainQueue& q) : queue_(q) {}

  void emit(std::string_view event, Json payload) override {
    queue_.post([text = json::dump(bridge::event_message(event, std::move(payload)))] { console_out(text); });
  }

  Result<std::filesystem::path> app_data_dir() override { return default_app_data_dir(); }

  Status allow_asset_directory(const std::filesystem::path& dir) override {
    std::lock_guard lock(mutex_);
    asset_scope_.push_back(dir);
    return ok_status();
  }

 private:
  MainQueue& queue_;
  std::mutex mutex_;
  std::vector<std::filesystem::path> asset_scope_;
};

void write_answer(const Json& id, const Answer& a) { console_out(json::dump(bridge::envelope(a, &id))); }

}  // namespace

int run_headless() {
  start_process_services();

  MainQueue queue;
  auto* app = new HeadlessApp(queue);  // lives until the process ends
  register_shared_state(*app);
  setup(*app);

  std::atomic<long> pending{0};
  std::atomic<bool> input_done{false};

  auto handle_line = [app, &queue, &pending](const std::string& text) {
    auto read = bridge::read_call(text);
    const Json id = read.id;
    // Every answer goes through the queue, so answers keep the order of the
    // work that made them.
    auto respond = [&] {
      ++pending;
      return bridge::queued_responder(queue, [id, &pending](const Answer& answer) {
        write_answer(id, answer);
        --pending;
      });
    };
    if (!read.call) {
      switch (read.problem) {
        case bridge::CallProblem::not_json:
          return respond()(Answer::failure("malformed request: " + read.parse_error));
        case bridge::CallProblem::not_an_object:
          return respond()(Answer::failure("malformed request: expected a JSON object"));
        case bridge::CallProblem::no_command:
          return respond()(Answer::failure("malformed request: `cmd` must be a string"));
      }
    }
    std::string name = read.call->cmd;
    Responder responder = respond();
    if (!invoke_handler(*app, Invocation{name, std::move(read.call->args), responder})) {
      responder(Answer::failure(command_not_found(name)));
    }
  };

  std::thread([&queue, &input_done, handle_line] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.empty() || line.find_first_not_of(" \t\r") == std::string::npos) continue;
      queue.post([handle_line, line] { handle_line(line); });
    }
    queue.post([&input_done] { input_done = true; });
  }).detach();

  using clock = std::chrono::steady_clock;
  std::optional<clock::time_point> give_up;
  for (;;) {
    auto deadline = give_up ? *give_up : clock::now() + std::chrono::hours(24);
    bool ran = queue.wait_until(deadline);
    if (ran) queue.run_pending();
    if (input_done && !give_up) give_up = clock::now() + std::chrono::seconds(30);
    if (input_done && pending == 0) break;
    if (!ran && give_up && clock::now() >= *give_up) break;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // Threads may still run (watcher, analytics): no static destructor may run under them.
  std::_Exit(0);
}

}  // namespace qm
