// The watcher against a real simulated client that starts, restarts, exits
// and comes back, found in /proc as the program finds it: transitions,
// console lines, "lcu-status" on every pass, the task hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "commands/lcu/lcu_internal.hpp"
#include "lcu/lcu_support.hpp"
#include "support/test_app.hpp"
#include "support/wait.hpp"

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

// The watcher's time in the test's hands: a pause ends only when the test
// moves the clock to its end, so every pass is one the test asked for and
// the rule of the interval is checked on this clock, not on the wall's.
class PassClock {
 public:
  WatcherPause pause() {
    return [this](std::chrono::milliseconds interval, std::stop_token stop) {
      std::unique_lock lock(mutex_);
      asked_.push_back(interval);
      ++pauses_;
      const auto until = now_ + interval;
      changed_.notify_all();
      changed_.wait(lock, stop, [&] {
        ++looks_;
        changed_.notify_all();
        return now_ >= until;
      });
    };
  }

  // Moves the clock on and waits until the watcher, in its pause, has looked
  // at the new time: what it was going to do at that moment is done or
  // under way.
  void advance(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    now_ += d;
    const auto looks = looks_;
    changed_.notify_all();
    ASSERT_TRUE(wait_locked(lock, [&] { return looks_ > looks; })) << "the watcher never looked at the clock";
  }

  // Waits until the watcher has made `n` passes in all (it pauses after each).
  bool passed(std::size_t n) {
    std::unique_lock lock(mutex_);
    return wait_locked(lock, [&] { return pauses_ >= n; });
  }
  std::size_t passes() {
    std::lock_guard lock(mutex_);
    return pauses_;
  }

  // One more pass: the clock moves by the pause the watcher asked for, and
  // the pass is over once the watcher pauses again.
  void next_pass() {
    std::size_t done;
    std::chrono::milliseconds interval;
    {
      std::lock_guard lock(mutex_);
      done = pauses_;
      interval = asked_.back();
    }
    advance(interval);
    ASSERT_TRUE(passed(done + 1)) << "no pass after the pause";
  }

  std::vector<std::chrono::milliseconds> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  template <class P>
  bool wait_locked(std::unique_lock<std::mutex>& lock, P done) {
    return changed_.wait_for(lock, test::wait_limit, done);
  }

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::chrono::milliseconds now_{0};
  std::size_t pauses_ = 0;
  std::size_t looks_ = 0;
  std::vector<std::chrono::milliseconds> asked_;
};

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
  PassClock clock;
  WatcherOptions options;
  options.pause = clock.pause();
  options.discovery.accept = [&](pid_t, const ProcessEntry& p) {
    return std::find(p.args.begin(), p.args.end(), tag) != p.args.end();
  };

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::jthread watcher([&](std::stop_token stop) { run_lcu_watcher(app, hooks, options, stop); });

  // The first pass, at once: detected; its task fails to start and is
  // started on the next pass.
  const auto first = peer.credentials();
  ASSERT_TRUE(clock.passed(1));
  EXPECT_EQ(lcu->credentials(), first);
  EXPECT_FALSE(ws->has_task());
  clock.next_pass();
  EXPECT_TRUE(ws->has_task());

  // Restarted on another port: the next pass follows it.
  peer.call({{"action", "restart"}, {"port", "new"}});
  const auto second = peer.credentials();
  ASSERT_NE(second.port, first.port);
  clock.next_pass();
  EXPECT_EQ(lcu->credentials(), second);

  // Restarted on the same port with a new token: not noticed while that
  // port keeps accepting connections, pass after pass.
  peer.call({{"action", "restart"}, {"port", "same"}, {"token", test::fresh_token()}});
  clock.next_pass();
  clock.next_pass();
  EXPECT_EQ(lcu->credentials(), second);

  // Gone: the credentials and the task go on the same pass. Then back with
  // the token of the restart.
  peer.call({{"action", "exit"}});
  clock.next_pass();
  EXPECT_FALSE(lcu->is_connected());
  EXPECT_FALSE(ws->has_task());
  peer.call({{"action", "start"}});
  const auto third = peer.credentials();
  clock.next_pass();
  EXPECT_EQ(lcu->credentials(), third);
  EXPECT_TRUE(ws->has_task());
  clock.next_pass();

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
    EXPECT_TRUE(test::wait_until([&] { return log.tasks[0].finished() && log.tasks[1].finished(); }))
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
  EXPECT_EQ(statuses, clock.passes());
  EXPECT_EQ(statuses, 8u);
  EXPECT_EQ(flips, 2u) << "true, then false while the client was away, then true";
  EXPECT_EQ(events.front().second, true);
  EXPECT_EQ(events.back().second, true);

  // Nothing the watcher wrote carries the token.
  for (const auto& t : {first.token, second.token, third.token}) {
    EXPECT_EQ(out.find(t), std::string::npos);
    EXPECT_EQ(err.find(t), std::string::npos);
  }
}

// A watcher over an empty process table, its passes on the test's clock.
struct NoClient {
  NoClient() {
    app.state().manage(std::make_shared<LcuState>());
    app.state().manage(std::make_shared<WsTaskState>());
    options.proc_root = empty_proc.path();
    options.pause = clock.pause();
  }
  test::TempDir empty_proc;
  test::TestApp app;
  HookLog log;
  PassClock clock;
  WatcherOptions options;
};

TEST(Watcher, WithoutAClientEveryPassSaysFalse) {
  NoClient w;
  testing::internal::CaptureStdout();
  {
    std::jthread watcher([&](std::stop_token stop) { run_lcu_watcher(w.app, hooks_for(w.log), w.options, stop); });
    ASSERT_TRUE(w.clock.passed(1));
    for (int i = 0; i < 4; ++i) w.clock.next_pass();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(w.app.events().size(), 5u);
  for (const auto& [name, payload] : w.app.events()) {
    EXPECT_EQ(name, "lcu-status");
    EXPECT_EQ(payload, false);
  }
  EXPECT_TRUE(w.log.snapshot().empty());
}

// The watcher looks every three seconds: after a pass nothing happens at
// 2999 ms, the next pass comes at 3000 ms.
TEST(Watcher, PassesAreThreeSecondsApart) {
  NoClient w;
  std::jthread watcher([&](std::stop_token stop) { run_lcu_watcher(w.app, hooks_for(w.log), w.options, stop); });
  ASSERT_TRUE(w.clock.passed(1));
  for (std::size_t pass = 1; pass <= 3; ++pass) {
    w.clock.advance(2999ms);
    EXPECT_EQ(w.clock.passes(), pass) << "a pass before the three seconds were up";
    EXPECT_EQ(w.app.events().size(), pass);
    w.clock.advance(1ms);
    ASSERT_TRUE(w.clock.passed(pass + 1));
    EXPECT_EQ(w.app.events().size(), pass + 1);
  }
  watcher.request_stop();
  watcher.join();
  EXPECT_EQ(w.clock.asked(), std::vector<std::chrono::milliseconds>(4, 3000ms));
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
