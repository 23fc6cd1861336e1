// The watcher against a real simulated client that starts, restarts, exits
// and comes back, found in /proc as the program finds it: transitions,
// console lines, "lcu-status" on every pass, the task hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "commands/lcu/lcu.hpp"
#include "lcu/lcu_support.hpp"
#include "support/test_app.hpp"

namespace qm {
namespace {

using namespace std::chrono_literals;

// What the hooks saw, in order, with the tasks they started.
struct HookLog {
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<rt::TaskHandle> tasks;
  std::atomic<int> fail_next_starts{0};

  void note(std::string s) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(s));
  }
  std::vector<std::string> snapshot() {
    std::lock_guard lock(mutex);
    return calls;
  }
};

rt::Task<void> wait_forever() {
  boost::asio::steady_timer t(co_await boost::asio::this_coro::executor, std::chrono::hours(1));
  co_await t.async_wait(boost::asio::use_awaitable);
}

WatcherHooks hooks_for(HookLog& log) {
  WatcherHooks h;
  h.start_ws_task = [&log](App&, const LcuCredentials& c) {
    if (log.fail_next_starts > 0) {
      --log.fail_next_starts;
      throw std::runtime_error("no task today");
    }
    log.note("start " + std::to_string(c.port));
    auto handle = rt::spawn_abortable(wait_forever(), "test ws task");
    std::lock_guard lock(log.mutex);
    log.tasks.push_back(handle);
    return handle;
  };
  h.client_gone = [&log](App& app) {
    log.note("gone");
    app.emit("champ-select:update", "idle");
  };
  h.client_restarted = [&log](App&) { log.note("restarted"); };
  return h;
}

template <class F>
bool eventually(F f, std::chrono::milliseconds limit = 15s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (f()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return f();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

TEST(Watcher, FollowsTheClientThroughItsLife) {
  test::CliRoot root;
  const std::string tag = "--quillmere-test=" + test::fresh_token();
  test::LcuPeer peer(root, {"--lcu-process", "--lcu-arg=" + tag});

  test::TestApp app;
  auto lcu = std::make_shared<LcuState>();
  auto ws = std::make_shared<WsTaskState>();
  app.state().manage(lcu);
  app.state().manage(ws);
  HookLog log;
  log.fail_next_starts = 1;
  const WatcherHooks hooks = hooks_for(log);
  WatcherOptions options;
  options.interval = 100ms;
  options.discovery.accept = [&](pid_t, const ProcessEntry& p) {
    return std::find(p.args.begin(), p.args.end(), tag) != p.args.end();
  };

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::jthread watcher([&](std::stop_token stop) { run_lcu_watcher(app, hooks, options, stop); });

  // Detected; the task that failed to start is started on a later pass.
  const auto first = peer.credentials();
  ASSERT_TRUE(eventually([&] { return lcu->credentials() == first && ws->has_task(); }));

  // Restarted on another port.
  peer.call({{"action", "restart"}, {"port", "new"}});
  const auto second = peer.credentials();
  ASSERT_NE(second.port, first.port);
  ASSERT_TRUE(eventually([&] { return lcu->credentials() == second; }));

  // Restarted on the same port with a new token: not noticed while that
  // port keeps accepting connections.
  peer.call({{"action", "restart"}, {"port", "same"}, {"token", test::fresh_token()}});
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(lcu->credentials(), second);

  // Gone, then back with the token of the restart.
  peer.call({{"action", "exit"}});
  // The credentials go first and the task right after, on the same pass.
  ASSERT_TRUE(eventually([&] { return !lcu->is_connected(); }));
  EXPECT_TRUE(eventually([&] { return !ws->has_task(); }));
  peer.call({{"action", "start"}});
  const auto third = peer.credentials();
  ASSERT_TRUE(eventually([&] { return lcu->credentials() == third; }));
  std::this_thread::sleep_for(300ms);

  watcher.request_stop();
  watcher.join();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(lines_of(out), (std::vector<std::string>{
                               "LCU detected \u2014 port: " + std::to_string(first.port),
                               "LCU restarted \u2014 port: " + std::to_string(second.port),
                               "LCU disconnected",
                               "LCU detected \u2014 port: " + std::to_string(third.port),
                           }));
  EXPECT_EQ(lines_of(err), std::vector<std::string>{"[lcu] watcher pass failed: no task today"});
  EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"start " + std::to_string(first.port), "restarted",
                                                      "start " + std::to_string(second.port), "gone",
                                                      "start " + std::to_string(third.port)}));
  {
    std::lock_guard lock(log.mutex);
    ASSERT_EQ(log.tasks.size(), 3u);
    EXPECT_TRUE(eventually([&] { return log.tasks[0].finished() && log.tasks[1].finished(); }, 2s))
        << "the replaced tasks are aborted";
    EXPECT_FALSE(log.tasks[2].finished());
    log.tasks[2].abort();
  }

  // "lcu-status" on every pass, whatever happened; the idle snapshot comes
  // before the pass's false.
  auto events = app.events();
  std::size_t statuses = 0, flips = 0;
  std::optional<bool> last;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].first == "champ-select:update") {
      ASSERT_LT(i + 1, events.size());
      EXPECT_EQ(events[i + 1].first, "lcu-status");
      EXPECT_EQ(events[i + 1].second, false);
      continue;
    }
    ASSERT_EQ(events[i].first, "lcu-status");
    ++statuses;
    bool now = events[i].second.get<bool>();
    if (last && *last != now) ++flips;
    last = now;
  }
  EXPECT_GE(statuses, 8u);
  EXPECT_EQ(flips, 2u) << "true, then false while the client was away, then true";
  EXPECT_EQ(events.front().second, true);
  EXPECT_EQ(events.back().second, true);

  // Nothing the watcher wrote carries the token.
  for (const auto& t : {first.token, second.token, third.token}) {
    EXPECT_EQ(out.find(t), std::string::npos);
    EXPECT_EQ(err.find(t), std::string::npos);
  }
}

TEST(Watcher, WithoutAClientEveryPassSaysFalse) {
  test::TempDir empty_proc;
  test::TestApp app;
  app.state().manage(std::make_shared<LcuState>());
  app.state().manage(std::make_shared<WsTaskState>());
  HookLog log;
  WatcherOptions options;
  options.interval = 50ms;
  options.proc_root = empty_proc.path();
  testing::internal::CaptureStdout();
  {
    std::jthread watcher([&](std::stop_token stop) { run_lcu_watcher(app, hooks_for(log), options, stop); });
    ASSERT_TRUE(eventually([&] { return app.events().size() >= 5; }));
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  for (const auto& [name, payload] : app.events()) {
    EXPECT_EQ(name, "lcu-status");
    EXPECT_EQ(payload, false);
  }
  EXPECT_TRUE(log.snapshot().empty());
}

TEST(Watcher, EndsAtOnceWhenItsStateIsNotRegistered) {
  test::TestApp app;
  HookLog log;
  testing::internal::CaptureStderr();
  std::stop_source never;
  run_lcu_watcher(app, hooks_for(log), WatcherOptions{}, never.get_token());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("LcuState and WsTaskState"), std::string::npos);
  EXPECT_TRUE(app.events().empty());
}

}  // namespace
}  // namespace qm
