// What both hosts share of the page channel: the main-thread queue keeps one
// order across every thread that posts to it, and a call's text is read one
// way.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shell/bridge/protocol.hpp"
#include "support/wait.hpp"

namespace qm::bridge {
namespace {

// Several threads post numbered items while the "main thread" drains as the
// window does, woken once per run. Each thread's items arrive in the order
// it posted them, none is lost or run twice, and no wake is lost either.
TEST(MainQueue, KeepsEachPostersOrderAcrossDrainsAndWakesOncePerRun) {
  std::atomic<int> wakes{0};
  MainQueue queue([&] { ++wakes; });
  constexpr int threads = 4, per_thread = 5000;
  std::vector<std::vector<int>> seen(threads);
  std::atomic<int> done{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i) queue.post([&seen, t, i] { seen[t].push_back(i); });
      ++done;
    });
  }
  int runs = 0;
  // The main thread runs only when woken, as an idle source would.
  int last_wakes = 0;
  const auto deadline = std::chrono::steady_clock::now() + test::wait_limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const int w = wakes.load();
    if (w != last_wakes) {
      last_wakes = w;
      queue.run_pending();
      ++runs;
    } else if (done == threads) {
      std::size_t total = 0;
      for (auto& s : seen) total += s.size();
      if (total == threads * per_thread) break;
    } else {
      std::this_thread::yield();
    }
  }
  for (auto& p : posters) p.join();
  for (int t = 0; t < threads; ++t) {
    ASSERT_EQ(seen[t].size(), std::size_t(per_thread)) << "thread " << t;
    for (int i = 0; i < per_thread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
  EXPECT_EQ(runs, wakes.load());
}

// An answer made after an event on one thread reaches the main thread after
// it, and a responder answers once.
TEST(MainQueue, AnAnswerQueuesBehindTheEventsBeforeItAndCountsOnce) {
  MainQueue queue;
  std::vector<std::string> out;
  Responder respond = queued_responder(queue, [&](const Answer& a) { out.push_back(json::dump(envelope(a))); });
  std::thread([&] {
    for (int i = 0; i < 3; ++i) queue.post([&out, i] { out.push_back("event " + std::to_string(i)); });
    respond(Answer::success(3));
    respond(Answer::failure("late"));
  }).join();
  ASSERT_TRUE(queue.wait_until(std::chrono::steady_clock::now()));
  queue.run_pending();
  EXPECT_EQ(out, (std::vector<std::string>{"event 0", "event 1", "event 2", R"({"ok":true,"value":3})"}));
  // Drained, with its one poster done: nothing is queued (a deadline already
  // passed only looks).
  EXPECT_FALSE(queue.wait_until(std::chrono::steady_clock::now()));
}

TEST(ReadCall, ReadsTheCallOrNamesWhatIsWrongWithIt) {
  struct Case {
    const char* text;
    std::optional<CallProblem> problem;
    const char* cmd;
    const char* args;
    const char* id;
  };
  const Case cases[] = {
      {R"({"id":1,"cmd":"x","args":{"a":1}})", std::nullopt, "x", R"({"a":1})", "1"},
      {R"({"cmd":"x"})", std::nullopt, "x", "{}", "null"},
      {R"({"cmd":"x","args":null})", std::nullopt, "x", "{}", "null"},
      {R"({"id":"a","cmd":"x","args":[1]})", std::nullopt, "x", "[1]", R"("a")"},
      {"not json", CallProblem::not_json, "", "", "null"},
      {"[1]", CallProblem::not_an_object, "", "", "null"},
      {R"({"id":8})", CallProblem::no_command, "", "", "8"},
      {R"({"id":9,"cmd":3})", CallProblem::no_command, "", "", "9"},
  };
  for (const auto& c : cases) {
    auto r = read_call(c.text);
    EXPECT_EQ(json::dump(r.id), c.id) << c.text;
    if (c.problem) {
      EXPECT_FALSE(r.call) << c.text;
      EXPECT_EQ(r.problem, *c.problem) << c.text;
      continue;
    }
    ASSERT_TRUE(r.call) << c.text;
    EXPECT_EQ(r.call->cmd, c.cmd);
    EXPECT_EQ(json::dump(r.call->args), c.args) << c.text;
  }
  EXPECT_FALSE(read_call("{").parse_error.empty());
  Json id = "q";
  EXPECT_EQ(json::dump(envelope(Answer::failure("no"), &id)), R"({"id":"q","ok":false,"error":"no"})");
}

}  // namespace
}  // namespace qm::bridge
