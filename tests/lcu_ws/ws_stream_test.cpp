// The event stream over a real WebSocket against the simulated client: how
// each way a connection fails or ends maps to its stage and message, the
// upgrade request as the client receives it, the trust, and an abort.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <future>
#include <thread>

#include "commands/lcu_ws/lcu_ws.hpp"
#include "commands/lcu_ws/ws_session.hpp"
#include "lcu/lcu_support.hpp"
#include "net/tls.hpp"
#include "settings/settings.hpp"
#include "support/test_app.hpp"
#include "support/wait.hpp"

namespace qm::lcu_ws {
namespace {

using namespace std::chrono_literals;

struct World {
  test::CliRoot root;
  test::LcuPeer peer{root};
};
World* world = nullptr;

class Environment : public testing::Environment {
 public:
  void SetUp() override {
    net::install_process_tls_profile();
    world = new World();
    Settings s = default_settings();
    s.lcu_root_certificate = world->root.pem();
    install_settings(s);
  }
  void TearDown() override {
    delete world;
    world = nullptr;
  }
};
const auto* const environment = testing::AddGlobalTestEnvironment(new Environment);

struct Options {
  std::optional<std::string> token;     // default: the client's
  std::optional<std::string> root_pem;  // default: the client's root
  std::optional<std::uint16_t> port;    // default: the client's
  std::chrono::milliseconds handshake_timeout{10'000};
};

// One session on a thread of its own, with its console lines, reports and
// updates kept.
class Stream {
 public:
  explicit Stream(const Options& o = {}) {
    app_.state().manage(state_);
    auto creds = world->peer.credentials();
    if (o.token) creds.token = *o.token;
    if (o.port) creds.port = *o.port;
    WsEndpoint e;
    e.port = creds.port;
    e.authorization = lcu_basic_authorization(creds);
    e.root_pem = o.root_pem.value_or(world->root.pem());
    e.handshake_timeout = o.handshake_timeout;
    ctx_.connect = [e]() { return open_lcu_ws(e); };
    ctx_.get = [creds, http = make_lcu_http_client(world->root.pem())](std::string path) {
      return lcu_get(http, creds, std::move(path));
    };
    ctx_.diagnostics.line = [this](std::string_view l) { lines.emplace_back(l); };
    ctx_.diagnostics.report_ws = [this](std::string_view s, std::string_view m) {
      reports.push_back(std::string(s) + ": " + std::string(m));
    };
    ctx_.diagnostics.report = [this](std::string_view s, std::string_view m) {
      reports.push_back(std::string(s) + ": " + std::string(m));
    };
    end_ = std::async(std::launch::async, [this] { return test::run_task(lcu_ws_session(ctx_)); });
  }

  SessionEnd end() {
    if (end_.wait_for(test::wait_limit) != std::future_status::ready) {
      throw std::runtime_error("the session does not end");
    }
    return end_.get();
  }

  std::vector<std::string> updates() {
    std::vector<std::string> out;
    for (const auto& [name, p] : app_.events()) out.push_back(p["phase"].get<std::string>());
    return out;
  }

  std::vector<std::string> lines, reports;

 private:
  test::TestApp app_;
  std::shared_ptr<ChampSelectState> state_ = std::make_shared<ChampSelectState>();
  SessionContext ctx_{app_, ChampSelectGeneration{}, {}, {}, {}};
  std::future<SessionEnd> end_;
};

void send(const Json& items) {
  Json r = world->peer.call({{"action", "ws_send"}, {"step", {{"send", items}}}});
  ASSERT_TRUE(r.is_object()) << json::dump(r);
}

void wait_synchronised() {
  Json w = world->peer.call({{"action", "ws_wait"}});
  ASSERT_EQ(w["synchronised"], true) << json::dump(w);
}

class WsStream : public testing::Test {
 protected:
  void SetUp() override {
    world->peer.sim().clear();
    world->peer.set_state({{"phase", "None"}, {"session", nullptr}});
  }
};

TEST_F(WsStream, HowASessionEndsOnceConnected) {
  const struct {
    const char* name;
    Json send;
    bool normal;
    const char* stage;
    const char* message;
  } cases[] = {
      {"Close frame", Json::array({{{"close", 1000}}}), false, "read_loop", "ws closed by server"},
      {"Close frame without a code", Json::array({{{"close", nullptr}}}), false, "read_loop", "ws closed by server"},
      {"connection ended without a Close frame", Json::array({"end"}), true, "", ""},
      {"connection reset", Json::array({"reset"}), false, "read_loop", "Connection reset by peer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s;
    wait_synchronised();
    send(c.send);
    SessionEnd end = s.end();
    EXPECT_EQ(end.normal, c.normal);
    EXPECT_EQ(end.stage, c.stage);
    EXPECT_EQ(end.message, c.message);
    EXPECT_TRUE(s.reports.empty());
  }
}

std::uint16_t closed_port() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::address_v4::loopback(), 0});
  return a.local_endpoint().port();  // closed again when `a` goes
}

Options token(std::string t) {
  Options o;
  o.token = std::move(t);
  return o;
}
Options root(std::string pem) {
  Options o;
  o.root_pem = std::move(pem);
  return o;
}
Options port(std::uint16_t p) {
  Options o;
  o.port = p;
  return o;
}
Options timeout(std::chrono::milliseconds t) {
  Options o;
  o.handshake_timeout = t;
  return o;
}

TEST_F(WsStream, HandshakeFailures) {
  test::CliRoot stranger("Some Other Root");
  // Endpoints that fail before any HTTP: an expired leaf under the right
  // root, and one that accepts TCP and never starts TLS.
  const auto no_answer = [](const test::Received&) { return test::Reply{500, {}, ""}; };
  test::TestServer expired(world->root.issue(-1), no_answer);
  test::TestServer silent(world->root.issue(2), no_answer, test::TestServer::Mode::never_handshake);
  Options silent_tls = port(silent.port());
  silent_tls.handshake_timeout = 400ms;
  struct Case {
    const char* name;
    Options options;
    Json rule;  // null: none
    std::string message;
    bool prefix_only = false;
  };
  const Case cases[] = {
      {"wrong token", token("not-the-token"), nullptr, "connect: the server refused the upgrade: 401 Unauthorized"},
      {"upgrade refused", {}, {{"peer", "lcu"}, {"path", "/"}, {"status", 503}, {"times", 1}},
       "connect: the server refused the upgrade: 503 Service Unavailable"},
      {"upgrade never answered", timeout(400ms), {{"peer", "lcu"}, {"path", "/"}, {"fault", "hang"}, {"times", 1}},
       "connect: The socket was closed due to a timeout"},
      {"dropped at the upgrade", {}, {{"peer", "lcu"}, {"path", "/"}, {"fault", "drop"}, {"times", 1}}, "connect: ", true},
      {"certificate from another root", root(stranger.pem()), nullptr,
       "connect: certificate verify failed (SSL routines)"},
      {"expired certificate under the right root", port(expired.port()), nullptr,
       "connect: certificate verify failed (SSL routines)"},
      {"TLS handshake never answered", silent_tls, nullptr, "connect: The socket was closed due to a timeout"},
      {"nothing listening", port(closed_port()), nullptr, "connect: Connection refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world->peer.sim().clear();
    if (!c.rule.is_null()) world->peer.sim().script(c.rule);
    Stream s(c.options);
    SessionEnd end = s.end();
    EXPECT_FALSE(end.normal);
    EXPECT_EQ(end.stage, "handshake");
    if (c.prefix_only) {
      EXPECT_TRUE(end.message.starts_with(c.message)) << end.message;
    } else {
      EXPECT_EQ(end.message, c.message);
    }
    EXPECT_TRUE(s.updates().empty());
  }
}

// The handshake's deadline ends with the handshake: the client sends events
// only when something changes, and a quiet connection just waits. The
// deadline is a real timer; it began before the session was synchronised,
// so once that moment plus the deadline has passed, a deadline still in
// force has fired.
TEST_F(WsStream, AQuietConnectionOutlivesTheHandshakeDeadline) {
  constexpr auto deadline = 2s;
  Stream s(timeout(deadline));
  wait_synchronised();
  const auto passed = std::chrono::steady_clock::now() + deadline;
  ASSERT_TRUE(test::wait_until([&] { return std::chrono::steady_clock::now() >= passed; }));
  send(Json::array({{{"topic", "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"}, {"data", "Lobby"}}, "end"}));
  SessionEnd end = s.end();
  EXPECT_TRUE(end.normal) << end.stage << ": " << end.message;
  EXPECT_EQ(s.updates(), (std::vector<std::string>{"Lobby"}));
}

TEST_F(WsStream, TheUpgradeRequestAndTheSubscriptionsAsTheClientSeesThem) {
  Stream s;
  wait_synchronised();
  Json described = world->peer.call({{"action", "ws_describe"}});
  send(Json::array({"end"}));
  EXPECT_TRUE(s.end().normal);
  EXPECT_EQ(described["subscriptions"],
            Json::array({Json::array({"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase",
                                      "OnJsonApiEvent_lol-champ-select_v1_session",
                                      "OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids"})}));
  auto upgrades = world->peer.requests("GET");
  ASSERT_FALSE(upgrades.empty());
  const Json& up = upgrades[0];
  EXPECT_EQ(up["path"], "/");
  const Json& h = up["headers"];
  const auto creds = world->peer.credentials();
  EXPECT_EQ(h.value("authorization", ""), lcu_basic_authorization(creds));
  EXPECT_EQ(h.value("host", ""), "127.0.0.1:" + std::to_string(creds.port));
  EXPECT_EQ(h.value("upgrade", ""), "websocket");
  EXPECT_EQ(h.value("sec-websocket-version", ""), "13");
  for (const char* absent : {"user-agent", "sec-websocket-protocol", "sec-websocket-extensions", "cookie"}) {
    EXPECT_FALSE(h.contains(absent)) << absent;
  }
  // After the upgrade: the phase read of the session's start.
  ASSERT_GE(upgrades.size(), 2u);
  EXPECT_EQ(upgrades[1]["path"], "/lol-gameflow/v1/gameflow-phase");
}

TEST_F(WsStream, FramesThatAreNotEventsAndControlFrames) {
  Stream s;
  wait_synchronised();
  send(Json::array({{{"raw", "not json"}}, {{"raw", ""}}, {{"raw", "[8]"}}, {{"binary_base64", "AAE="}},
                    {{"ping", "are you there"}},
                    {{"topic", "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"}, {"data", "Lobby"}}, "end"}));
  SessionEnd end = s.end();
  EXPECT_TRUE(end.normal);
  EXPECT_EQ(s.updates(), (std::vector<std::string>{"Lobby"}));
  EXPECT_EQ(s.reports, (std::vector<std::string>{"parse: malformed JSON at line 1 column 2"}));
  EXPECT_TRUE(s.lines.empty());
}

TEST_F(WsStream, AnAbortedTaskLetsGoAtOnceAndPublishesNothingMore) {
  test::TestApp app;
  auto state = std::make_shared<ChampSelectState>();
  app.state().manage(state);
  app.state().manage(std::make_shared<LcuState>(world->root.pem()));  // the link the task connects with
  rt::TaskHandle task = start_lcu_ws_task(app, world->peer.credentials());
  wait_synchronised();
  task.abort();
  EXPECT_TRUE(test::wait_until([&] { return task.finished(); })) << "a quiet connection does not hold an abort";
  Json left;
  EXPECT_TRUE(test::wait_until([&] {
    left = world->peer.call({{"action", "ws_describe"}});
    return left["connections"] == 0;
  })) << "the connection is dropped";
  EXPECT_TRUE(app.events().empty());
}

}  // namespace
}  // namespace qm::lcu_ws
