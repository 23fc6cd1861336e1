// The statistics relay client at its own level: query strings, and the parts
// of the exchange that need a client built with explicit settings. The
// statuses, bodies, redirects and reports are checked through the whole
// program in stats_commands_test.cpp.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>

#include "commands/lolalytics_scraper/lolalytics.hpp"
#include "support/backend_texts.hpp"
#include "support/peersim.hpp"

namespace qm {
namespace {

using namespace std::chrono_literals;

const std::string test_key(64, 'b');

Result<Json> run(rt::Task<Result<Json>> task) {
  boost::asio::io_context io;
  std::optional<Result<Json>> out;
  boost::asio::co_spawn(
      io, [&]() -> rt::Task<void> { out.emplace(co_await std::move(task)); }, boost::asio::detached);
  io.run();
  return std::move(*out);
}

TEST(StatsQuery, PresentPairsOnlyInOrderAndEncoded) {
  struct Case {
    std::vector<QueryPair> pairs;
    std::string query;
  };
  const Case cases[] = {
      {{}, ""},
      {{{"tier", std::nullopt}, {"region", std::nullopt}}, ""},
      {{{"tier", "gold"}, {"region", std::nullopt}, {"lane", "top lane"}}, "?tier=gold&lane=top%20lane"},
      {{{"tier", std::nullopt}, {"lane", "middle"}}, "?lane=middle"},
      {{{"tier", "a&b=c/d"}, {"region", "\xC3\xA9"}}, "?tier=a%26b%3Dc%2Fd&region=%C3%A9"},
      {{{"tier", ""}, {"patch", ""}}, "?tier=&patch="},
      {{{"q", "#?+%"}, {"r", "-._~"}}, "?q=%23%3F%2B%25&r=-._~"},
  };
  for (const auto& c : cases) EXPECT_EQ(build_query_string(c.pairs), c.query);
  EXPECT_EQ(format_query_pair({"tier", std::nullopt}), "");
  EXPECT_EQ(format_query_pair({"tier", ""}), "tier=");
}

class StatsClient : public testing::Test {
 protected:
  static void SetUpTestSuite() { sim = new test::Peersim({"--peer", "stats_relay", "--stats-relay-key", test_key}); }
  static void TearDownTestSuite() {
    delete sim;
    sim = nullptr;
  }
  void SetUp() override { sim->clear(); }

  static net::ClientOptions trusting() {
    net::ClientOptions o;
    o.extra_ca_pem = sim->ca_pem();
    return o;
  }

  static int handshakes() {
    // The counter's own request goes through a client of its own, on one
    // connection that it keeps, so it adds one handshake at the first call.
    static net::HttpClient probe(trusting());
    net::Request request("GET", sim->url("stats_relay") + "/_peersim/handshakes");
    auto r = probe.send_blocking(std::move(request));
    if (!r || r->status != 200) return -1;
    return json::parse(r->text())->at("handshakes").get<int>();
  }

  static test::Peersim* sim;
};
test::Peersim* StatsClient::sim = nullptr;

TEST_F(StatsClient, SendsNothingWhileNotConfigured) {
  net::HttpClient http(trusting());
  struct Case {
    std::string base, key;
  };
  const Case cases[] = {{"", test_key}, {sim->url("stats_relay"), ""}, {"", ""}};
  for (const auto& c : cases) {
    auto r = run(stats_get(http, c.base, c.key, "lolalytics_list_champions", "/champions"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), stats_not_configured);
  }
  EXPECT_EQ(sim->requests("stats_relay").size(), 0u);
}

TEST_F(StatsClient, ReusesItsConnectionFromCallToCall) {
  net::HttpClient http(trusting());
  (void)handshakes();
  const int before = handshakes();
  for (int i = 0; i < 4; ++i) {
    auto r = run(stats_get(http, sim->url("stats_relay"), test_key, "lolalytics_list_champions", "/champions"));
    ASSERT_TRUE(r) << r.error();
    ASSERT_TRUE(r->is_array());
  }
  // A copy of the shared client finds the same pool.
  net::HttpClient copy = http;
  ASSERT_TRUE(run(stats_get(copy, sim->url("stats_relay"), test_key, "lolalytics_list_champions", "/champions")));
  EXPECT_EQ(handshakes() - before, 1);
}

TEST_F(StatsClient, ARelayThatStopsAnsweringEndsTheCall) {
  net::ClientOptions o = trusting();
  o.stall_timeout = 1s;
  net::HttpClient http(o);
  // The relay never answers: only the stall limit can end the call.
  sim->script({{"peer", "stats_relay"}, {"fault", "hang"}});
  auto r = run(stats_get(http, sim->url("stats_relay"), test_key, "lolalytics_list_champions", "/champions"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), test::backend_text("timedOut"));
}

}  // namespace
}  // namespace qm
