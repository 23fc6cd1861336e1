// The stdio host: the whole back end behind a line protocol instead of a
// window. One JSON object per line in ({"id", "cmd", "args"}), one per line
// out (answers and events). Everything that reaches stdout is written by the
// main thread in the order it was queued, like the window's page bridge.
#include "shell/headless/headless.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/command_table.hpp"
#include "app/run.hpp"
#include "base/console.hpp"
#include "runtime/runtime.hpp"

namespace qm {
namespace {

class MainQueue {
 public:
  void post(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(f));
    cv_.notify_one();
  }
  // Runs queued work; false when `deadline` passed with nothing to do.
  bool run_one(std::chrono::steady_clock::time_point deadline) {
    std::function<void()> f;
    {
      std::unique_lock lock(mutex_);
      if (!cv_.wait_until(lock, deadline, [&] { return !items_.empty(); })) return false;
      f = std::move(items_.front());
      items_.pop_front();
    }
    rt::run_guarded("stdio host", f);
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> items_;
};

class HeadlessApp final : public App {
 public:
  explicit HeadlessApp(MainQueue& q) : queue_(q) {}

  void emit(std::string_view event, Json payload) override {
    Json line = Json::object();
    line["event"] = event;
    line["payload"] = std::move(payload);
    queue_.post([text = json::dump(line)] { console_out(text); });
  }

  Result<std::filesystem::path> app_data_dir() override { return default_app_data_dir(); }

  Status allow_asset_directory(const std::filesystem::path& dir) override {
    std::lock_guard lock(mutex_);
    asset_scope_.push_back(dir);
    return ok_status();
  }

  bool set_window_decorations(std::string_view label, bool) override { return label == "main"; }

 private:
  MainQueue& queue_;
  std::mutex mutex_;
  std::vector<std::filesystem::path> asset_scope_;
};

void write_answer(const Json& id, const Answer& a) {
  Json line = Json::object();
  line["id"] = id;
  line["ok"] = a.ok;
  if (a.ok) {
    line["value"] = a.value;
  } else {
    line["error"] = a.error;
  }
  console_out(json::dump(line));
}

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
    auto parsed = json::parse(text);
    Json id = nullptr;
    if (parsed && parsed->is_object()) {
      if (auto it = parsed->find("id"); it != parsed->end()) id = *it;
    }
    // Every answer goes through the queue, so answers keep the order of the
    // work that made them.
    auto fail = [&](std::string message) {
      ++pending;
      queue.post([id, a = Answer::failure(std::move(message)), &pending] {
        write_answer(id, a);
        --pending;
      });
    };
    if (!parsed) return fail("malformed request: " + parsed.error());
    if (!parsed->is_object()) return fail("malformed request: expected a JSON object");
    auto cmd = parsed->find("cmd");
    if (cmd == parsed->end() || !cmd->is_string()) return fail("malformed request: `cmd` must be a string");
    Json args = Json::object();
    if (auto a = parsed->find("args"); a != parsed->end() && !a->is_null()) args = *a;

    std::string name = cmd->get<std::string>();
    ++pending;
    Invocation inv{name, std::move(args), [id, &queue, &pending](Answer answer) {
                     queue.post([id, answer = std::move(answer), &pending] {
                       write_answer(id, answer);
                       --pending;
                     });
                   }};
    if (!invoke_handler(*app, std::move(inv))) {
      --pending;
      fail(command_not_found(name));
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
    bool ran = queue.run_one(deadline);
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
