// One event-stream session and the supervisor around it, driven through a
// fake channel, fake REST answers and a fake clock.
#include <gtest/gtest.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>

#include <deque>
#include <future>
#include <map>
#include <thread>

#include "commands/lcu_ws/ws_session.hpp"
#include "support/test_app.hpp"
#include "support/wait.hpp"

namespace qm::lcu_ws {
namespace {

namespace asio = boost::asio;
using Kind = WsMessage::Kind;

template <class T>
T run(rt::Task<T> task) {
  asio::io_context io;
  auto f = asio::co_spawn(io, std::move(task), asio::use_future);
  io.run();
  return f.get();
}

WsMessage text(std::string t) { return WsMessage{Kind::text, std::move(t)}; }

std::string event(std::string_view topic, std::string_view data) {
  return "[8,\"" + std::string(topic) + "\",{\"data\":" + std::string(data) + ",\"eventType\":\"Update\"}]";
}

struct Wire {
  std::vector<std::string> sent;
  std::deque<WsMessage> incoming;  // then the stream ends
  int fail_send_at = -1;           // index of the frame whose send fails
};

class FakeChannel final : public WsChannel {
 public:
  explicit FakeChannel(std::shared_ptr<Wire> w) : w_(std::move(w)) {}
  rt::Task<Status> send_text(std::string t) override {
    w_->sent.push_back(std::move(t));
    if (static_cast<int>(w_->sent.size()) - 1 == w_->fail_send_at) co_return err("Broken pipe");
    co_return ok_status();
  }
  rt::Task<WsMessage> read() override {
    if (w_->incoming.empty()) co_return WsMessage{Kind::ended, {}};
    WsMessage m = std::move(w_->incoming.front());
    w_->incoming.pop_front();
    co_return m;
  }

 private:
  std::shared_ptr<Wire> w_;
};

struct Harness {
  test::TestApp app;
  std::shared_ptr<ChampSelectState> state = std::make_shared<ChampSelectState>();
  std::shared_ptr<Wire> wire = std::make_shared<Wire>();
  std::optional<std::string> connect_error;
  std::map<std::string, Result<std::string>> rest;  // missing: 404
  std::vector<std::string> gets;
  std::vector<std::string> lines, reports;

  Harness() { app.state().manage(state); }

  SessionContext context() {
    SessionContext ctx{app, champ_select_generation(app), {}, {}, {}};
    ctx.connect = [this]() -> rt::Task<Result<std::unique_ptr<WsChannel>>> {
      if (connect_error) co_return err(*connect_error);
      co_return std::unique_ptr<WsChannel>(std::make_unique<FakeChannel>(wire));
    };
    ctx.get = [this](std::string path) -> rt::Task<Result<std::string>> {
      gets.push_back(path);
      auto it = rest.find(path);
      if (it == rest.end()) co_return err("LCU GET " + path + " → 404 Not Found");
      co_return it->second;
    };
    ctx.diagnostics.line = [this](std::string_view l) { lines.emplace_back(l); };
    ctx.diagnostics.report_ws = [this](std::string_view s, std::string_view m) {
      reports.push_back("ws " + std::string(s) + ": " + std::string(m));
    };
    ctx.diagnostics.report = [this](std::string_view s, std::string_view m) {
      reports.push_back(std::string(s) + ": " + std::string(m));
    };
    return ctx;
  }

  SessionEnd session() {
    auto ctx = context();
    return run(lcu_ws_session(ctx));
  }

  // phase|queueId|championId|allies|pickable of every update sent
  std::vector<std::string> updates() {
    std::vector<std::string> out;
    for (const auto& [name, p] : app.events()) {
      EXPECT_EQ(name, "champ-select:update");
      out.push_back(p["phase"].get<std::string>() + "|" + json::dump(p["queueId"]) + "|" + json::dump(p["championId"]) +
                    "|" + std::to_string(p["allyPicks"].size()) + "|" + json::dump(p["pickableChampionIds"]));
    }
    return out;
  }
};

const std::string champ_select_session =
    R"({"localPlayerCellId":1,"myTeam":[{"cellId":1,"championId":64},{"cellId":2,"championId":12}]})";

TEST(WsSession, EachEndHasItsStage) {
  const struct {
    const char* name;
    std::optional<std::string> connect_error;
    int fail_send_at;
    std::vector<WsMessage> incoming;
    bool normal;
    const char* stage;
    const char* message;
    std::size_t frames_sent;
    bool reported = true;
    bool phase_answers = true;
  } cases[] = {
      {"refused", "Connection refused", -1, {}, false, "handshake", "connect: Connection refused", 0},
      {"second subscription fails", std::nullopt, 1, {}, false, "subscribe", "Broken pipe", 2},
      // A starting client that cannot tell its phase yet may be in champion
      // select already: the next session asks again, and it is not a fault.
      {"phase request fails",
       std::nullopt,
       -1,
       {text("[8]")},
       false,
       "synchronise",
       "phase request: LCU GET /lol-gameflow/v1/gameflow-phase \u2192 404 Not Found",
       3,
       false,
       false},
      {"close frame", std::nullopt, -1, {text("[8]"), {Kind::closed, {}}}, false, "read_loop", "ws closed by server", 3,
       false},
      {"read error", std::nullopt, -1, {{Kind::failed, "Connection reset by peer"}}, false, "read_loop",
       "Connection reset by peer", 3},
      {"end of stream", std::nullopt, -1, {{Kind::binary, "\x01"}}, true, "", "", 3, false},
  };
  for (const auto& c : cases) {
    Harness h;
    if (c.phase_answers) h.rest.emplace("/lol-gameflow/v1/gameflow-phase", "\"None\"");
    h.connect_error = c.connect_error;
    h.wire->fail_send_at = c.fail_send_at;
    h.wire->incoming.assign(c.incoming.begin(), c.incoming.end());
    SessionEnd end = h.session();
    EXPECT_EQ(end.normal, c.normal) << c.name;
    EXPECT_EQ(end.stage, c.stage) << c.name;
    EXPECT_EQ(end.message, c.message) << c.name;
    EXPECT_EQ(end.closed_by_server, c.message == std::string_view("ws closed by server")) << c.name;
    EXPECT_EQ(end.reported(), c.reported) << c.name;
    EXPECT_EQ(h.wire->sent.size(), c.frames_sent) << c.name;
    EXPECT_TRUE(h.updates().empty()) << c.name;
    EXPECT_TRUE(h.reports.empty()) << c.name;
  }
  Harness h;
  h.session();
  EXPECT_EQ(h.wire->sent, (std::vector<std::string>{
                              R"([5,"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"])",
                              R"([5,"OnJsonApiEvent_lol-champ-select_v1_session"])",
                              R"([5,"OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids"])",
                          }));
}

TEST(WsSession, SynchronisesOnConnect) {
  const struct {
    const char* name;
    std::string phase_body;
    std::vector<std::string> gets;
    std::vector<std::string> updates;
  } cases[] = {
      {"in champion select",
       "\"ChampSelect\"",
       {"/lol-gameflow/v1/gameflow-phase", "/lol-gameflow/v1/session", "/lol-champ-select/v1/session",
        "/lol-champ-select/v1/pickable-champion-ids"},
       {"ChampSelect|420|64|1|[12,64,99]"}},
      {"idle", "\"None\"", {"/lol-gameflow/v1/gameflow-phase"}, {}},
      {"phase not a JSON string", "ChampSelect", {"/lol-gameflow/v1/gameflow-phase"}, {}},
      {"phase a number", "5", {"/lol-gameflow/v1/gameflow-phase"}, {}},
      {"in the lobby", " \"Lobby\"\n", {"/lol-gameflow/v1/gameflow-phase"}, {"Lobby|-1|0|0|null"}},
  };
  for (const auto& c : cases) {
    Harness h;
    h.rest.emplace("/lol-gameflow/v1/gameflow-phase", c.phase_body);
    h.rest.emplace("/lol-gameflow/v1/session", R"({"gameData":{"queue":{"id":420,"gameMode":"CLASSIC"}}})");
    h.rest.emplace("/lol-champ-select/v1/session", champ_select_session);
    h.rest.emplace("/lol-champ-select/v1/pickable-champion-ids", "[99,12]");
    auto end = h.session();
    EXPECT_TRUE(end.normal) << c.name;
    EXPECT_EQ(h.gets, c.gets) << c.name;
    EXPECT_EQ(h.updates(), c.updates) << c.name;
    EXPECT_TRUE(h.reports.empty()) << c.name;
  }
}

TEST(WsSession, FetchStepsFailOneByOne) {
  Harness h;
  h.rest.emplace("/lol-gameflow/v1/gameflow-phase", "\"ChampSelect\"");
  h.rest.emplace("/lol-gameflow/v1/session", "<html>");
  h.rest.emplace("/lol-champ-select/v1/session", champ_select_session);
  // The pickable list fails: the list stays absent.
  h.session();
  EXPECT_EQ(h.gets.size(), 4u);
  EXPECT_EQ(h.updates(), (std::vector<std::string>{"ChampSelect|-1|64|1|null"}));
  EXPECT_TRUE(h.reports.empty());
}

TEST(WsSession, EventsChangeTheSnapshotByTheirRules) {
  const auto phase = [](const char* p) { return text(event(gameflow_phase_topic, std::string("\"") + p + "\"")); };
  const struct {
    const char* name;
    std::vector<WsMessage> frames;
    std::vector<std::string> updates;
    std::vector<std::string> reports;
    std::size_t gets;  // after the phase request
  } cases[] = {
      {"entering champion select fetches once",
       {phase("None"), phase("ChampSelect"), phase("ChampSelect")},
       {"ChampSelect|420|64|1|[12,64,99]"},
       {},
       3},
      {"match phases keep the picks; leaving the match resets all but the phase",
       {phase("ChampSelect"), phase("GameStart"), phase("InProgress"), phase("Reconnect"), phase("None")},
       {"ChampSelect|420|64|1|[12,64,99]", "GameStart|420|64|1|[12,64,99]", "InProgress|420|64|1|[12,64,99]",
        "Reconnect|420|64|1|[12,64,99]", "None|-1|0|0|null"},
       {},
       3},
      {"between phases outside a match only the phase changes",
       {phase("Lobby"), phase("Matchmaking"), phase("Matchmaking")},
       {"Lobby|-1|0|0|null", "Matchmaking|-1|0|0|null"},
       {},
       0},
      {"phase data that is not a string: a line and a report, nothing else",
       {text(event(gameflow_phase_topic, "5")), text(R"([8,"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"])"),
        text(R"([8,"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase",{"uri":"/x"}])")},
       {},
       {"lcu_ws: gameflow-phase event without string data", "lcu_ws: gameflow-phase event without string data",
        "lcu_ws: gameflow-phase event without string data"},
       0},
      {"a session object is applied whatever the phase; null resets outside a match",
       {text(event(session_topic, champ_select_session)), text(event(session_topic, "null"))},
       {"None|-1|64|1|null", "None|-1|0|0|null"},
       {},
       0},
      {"a null session during a match changes nothing",
       {phase("ChampSelect"), phase("InProgress"), text(event(session_topic, "null")),
        text(R"([8,"OnJsonApiEvent_lol-champ-select_v1_session",{}])")},
       {"ChampSelect|420|64|1|[12,64,99]", "InProgress|420|64|1|[12,64,99]"},
       {},
       3},
      {"pickable ids count only in champion select; a missing list is null",
       {text(event(pickable_topic, "[5]")), phase("ChampSelect"), text(event(pickable_topic, "[7,3,3]")),
        text(R"([8,"OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids"])"), text(event(pickable_topic, "{}"))},
       {"ChampSelect|420|64|1|[12,64,99]", "ChampSelect|420|64|1|[3,7,64]", "ChampSelect|420|64|1|null"},
       {},
       3},
      {"frames that are not events, other topics, binary, empty: nothing; not JSON: a parse report",
       {text("[8]"), text("[]"), text("{}"), text("[8.0,\"x\"]"), text("[\"8\"]"), text(event("OnJsonApiEvent_other", "1")),
        {Kind::binary, "[8]"}, text(""), text("[8,"), text("  [8]  "), phase("Lobby")},
       {"Lobby|-1|0|0|null"},
       {"ws parse: malformed JSON at line 1 column 4"},
       0},
  };
  for (const auto& c : cases) {
    Harness h;
    h.rest.emplace("/lol-gameflow/v1/gameflow-phase", "\"None\"");
    h.rest.emplace("/lol-gameflow/v1/session", R"({"gameData":{"queue":{"id":420,"gameMode":"CLASSIC"}}})");
    h.rest.emplace("/lol-champ-select/v1/session", champ_select_session);
    h.rest.emplace("/lol-champ-select/v1/pickable-champion-ids", "[99,12]");
    h.wire->incoming.assign(c.frames.begin(), c.frames.end());
    auto end = h.session();
    EXPECT_TRUE(end.normal) << c.name;
    EXPECT_EQ(h.updates(), c.updates) << c.name;
    EXPECT_EQ(h.reports, c.reports) << c.name;
    EXPECT_EQ(h.gets.size(), 1 + c.gets) << c.name;
    std::vector<std::string> expected_lines(std::count_if(c.reports.begin(), c.reports.end(),
                                                          [](const std::string& r) { return r.starts_with("lcu_ws:"); }),
                                            "[lcu_ws] gameflow-phase event without string data");
    EXPECT_EQ(h.lines, expected_lines) << c.name;
  }
}

class FakeClock final : public WsClock {
 public:
  std::chrono::steady_clock::time_point t{};
  std::vector<std::chrono::milliseconds> slept;
  std::chrono::steady_clock::time_point now() override { return t; }
  rt::Task<void> sleep(std::chrono::milliseconds d) override {
    slept.push_back(d);
    t += d;
    co_return;
  }
};

struct StopSupervisor {};

TEST(WsSupervisor, BacksOffAndStartsOverAfterALongSession) {
  using namespace std::chrono_literals;
  struct Run {
    std::chrono::milliseconds lasts;
    SessionEnd end;
  };
  const SessionEnd refused{false, "handshake", "connect: Connection refused"};
  const SessionEnd closed{false, "read_loop", "ws closed by server", true};
  const std::vector<Run> runs = {
      {0ms, refused}, {0ms, refused}, {0ms, refused}, {0ms, refused}, {0ms, refused}, {0ms, refused}, {0ms, refused},
      {3600s, closed},                     // up for an hour: the line still says 10s ...
      {5ms, {true, {}, {}}},               // ... and only the next one 500ms
      {29000ms, refused},                  // exactly 30 s with its 1 s sleep: doubles
      {27999ms, {false, "read_loop", "Connection reset by peer"}},  // 27.999 + 2 = 29.999 s: doubles
      {26001ms, refused},                  // 26.001 + 4 = 30.001 s: starts over
      {0ms, refused},
      {0ms, {false, "synchronise", "phase request: Timeout was reached", false, true}},  // told, not reported
  };
  FakeClock clock;
  std::size_t next = 0;
  std::vector<std::string> lines, reports;
  WsDiagnostics d;
  d.line = [&](std::string_view l) { lines.emplace_back(l); };
  d.report_ws = [&](std::string_view s, std::string_view m) { reports.push_back(std::string(s) + ": " + std::string(m)); };
  auto session = [&]() -> rt::Task<SessionEnd> {
    if (next == runs.size()) throw StopSupervisor{};
    clock.t += runs[next].lasts;
    co_return runs[next++].end;
  };
  EXPECT_THROW(run(run_lcu_ws_supervisor(session, clock, d)), StopSupervisor);
  const std::vector<std::string> expected_lines = {
      "LCU WS: connect: Connection refused; retry in 500ms",
      "LCU WS: connect: Connection refused; retry in 1s",
      "LCU WS: connect: Connection refused; retry in 2s",
      "LCU WS: connect: Connection refused; retry in 4s",
      "LCU WS: connect: Connection refused; retry in 8s",
      "LCU WS: connect: Connection refused; retry in 10s",
      "LCU WS: connect: Connection refused; retry in 10s",
      "LCU WS: ws closed by server; retry in 10s",
      "LCU WS: ws stream ended; retry in 500ms",
      "LCU WS: connect: Connection refused; retry in 1s",
      "LCU WS: Connection reset by peer; retry in 2s",
      "LCU WS: connect: Connection refused; retry in 4s",
      "LCU WS: connect: Connection refused; retry in 500ms",
      "LCU WS: phase request: Timeout was reached; retry in 1s",
  };
  EXPECT_EQ(lines, expected_lines);
  // The stream the client closed, the one that ended and the phase the
  // client could not tell yet are not reported.
  ASSERT_EQ(reports.size(), runs.size() - 3);
  EXPECT_EQ(reports[0], "handshake: connect: Connection refused");
  EXPECT_EQ(reports[7], "handshake: connect: Connection refused");
  EXPECT_EQ(reports[8], "read_loop: Connection reset by peer");
  for (const auto& r : reports) {
    EXPECT_EQ(r.find("ws closed by server"), std::string::npos) << r;
    EXPECT_EQ(r.find("ws stream ended"), std::string::npos) << r;
  }
  EXPECT_EQ(clock.slept.size(), runs.size());
}

TEST(WsSupervisor, AnAbortedTaskSaysNothing) {
  using namespace std::chrono_literals;
  test::TestApp app;
  auto lines = std::make_shared<std::vector<std::string>>();
  auto started = std::make_shared<std::promise<void>>();
  auto task = [](std::shared_ptr<std::vector<std::string>> lines,
                 std::shared_ptr<std::promise<void>> started) -> rt::Task<void> {
    SteadyWsClock clock;
    WsDiagnostics d;
    d.line = [lines](std::string_view l) { lines->emplace_back(l); };
    d.report_ws = [lines](std::string_view, std::string_view m) { lines->emplace_back(m); };
    bool first = true;
    co_await run_lcu_ws_supervisor(
        [&]() -> rt::Task<SessionEnd> {
          if (first) {
            first = false;
            started->set_value();
          }
          // A quiet connection: the session waits for a frame that never comes.
          asio::steady_timer quiet(co_await asio::this_coro::executor, 1h);
          auto [ec] = co_await quiet.async_wait(asio::as_tuple(asio::use_awaitable));
          co_return SessionEnd{false, "read_loop", ec.message()};
        },
        clock, d);
  };
  rt::TaskHandle h = rt::spawn_abortable(task(lines, started), "test");
  started->get_future().wait();
  h.abort();
  EXPECT_TRUE(test::wait_until([&] { return h.finished(); }));
  EXPECT_TRUE(lines->empty()) << (*lines)[0];
}

// The watcher aborts whenever the client changes, whatever the task is doing:
// before it starts, while it runs between waits, or while it waits. Every
// one of these ends the task, and none ends the program.
TEST(WsSupervisor, AnAbortAtAnyMomentEndsTheTask) {
  using namespace std::chrono_literals;
  auto task = []() -> rt::Task<void> {
    for (int i = 0; i < 3; ++i) co_await asio::post(asio::use_awaitable);
    co_await rt::throw_if_aborted();
    asio::steady_timer quiet(co_await asio::this_coro::executor, 1h);
    auto [ec] = co_await quiet.async_wait(asio::as_tuple(asio::use_awaitable));
    (void)ec;
    co_await rt::throw_if_aborted();
    ADD_FAILURE() << "the task went on after its abort";
  };
  int missed = 0;
  for (int i = 0; i < 1000; ++i) {
    rt::TaskHandle h = rt::spawn_abortable(task(), "test");
    std::this_thread::sleep_for(std::chrono::microseconds(i % 13));
    h.abort();
    // Polled finely: a thousand aborts are each over in microseconds.
    missed += !test::wait_until([&] { return h.finished(); }, test::wait_limit, 10us);
  }
  EXPECT_EQ(missed, 0);
}

}  // namespace
}  // namespace qm::lcu_ws
