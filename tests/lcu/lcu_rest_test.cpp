// League-client REST access over real TLS: the request form, status texts
// and redacted paths, the trust that only `lcu_root_certificate` gives, no
// proxy, the time limits, and the closing report of every command.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "commands/lcu/lcu_internal.hpp"
#include "lcu/lcu_support.hpp"
#include "settings/settings.hpp"
#include "support/wait.hpp"
#include "telemetry/telemetry.hpp"

namespace qm {
namespace {

using test::CertAndKey;
using test::CliRoot;
using test::Received;
using test::Reply;
using test::TestServer;
using namespace std::chrono_literals;

// One trusted root for the whole program: the League-client HTTP client is
// built once, from the settings, on the first request.
struct World {
  CliRoot root{"Quillmere LCU Root"};
  CliRoot other{"Another Root"};
  CertAndKey leaf = root.issue(2);
  test::Peersim analytics{{"--peer", "analytics", "--quiet"}};
};

World* world = nullptr;

class Environment : public testing::Environment {
 public:
  void SetUp() override {
    world = new World();
    Settings s = default_settings();
    s.lcu_root_certificate = world->root.pem();
    s.extra_ca_certificate = world->analytics.ca_pem();
    install_settings(s);
    init_telemetry("phc_test_project", world->analytics.url("analytics"));
    set_install_id("lcu-rest-test");
  }
  // The temporary roots and the simulated peers go with the world.
  void TearDown() override {
    delete world;
    world = nullptr;
  }
};
const auto* const environment = testing::AddGlobalTestEnvironment(new Environment);

// The League-client link's client as start-up builds it, from the test root.
LcuHttp link() { return make_lcu_http_client(world->root.pem()); }

LcuCredentials creds_for(const TestServer& server, std::string token = "s3cret-Token") {
  return LcuCredentials{server.port(), std::move(token)};
}

void expect_clean(const std::string& text, const LcuCredentials& c) {
  EXPECT_EQ(text.find(c.token), std::string::npos) << "the token shows in an error text";
  EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
  EXPECT_EQ(text.find(base64_encode("riot:" + c.token)), std::string::npos);
}

TEST(LcuRest, StatusesBodiesAndTheRequestForm) {
  enum class Op { get, patch, put };
  struct Case {
    const char* label;
    Op op;
    std::string path;
    Reply reply;
    Result<std::string> expected;
  };
  Reply gz{200, {}, "{\"zipped\":true}", true};
  const Case cases[] = {
      {"a 404 for a GET", Op::get, "/lol-perks/v1/inventory", {404, {}, "nope"},
       err("LCU GET /lol-perks/v1/inventory \u2192 404 Not Found")},
      {"a 404 for a PATCH", Op::patch, "/lol-champ-select/v1/session/my-selection", {404, {}, ""},
       err("LCU PATCH /lol-champ-select/v1/session/my-selection \u2192 404 Not Found")},
      {"a stale token", Op::get, "/lol-gameflow/v1/gameflow-phase", {401, {}, ""},
       err("LCU GET /lol-gameflow/v1/gameflow-phase \u2192 401 Unauthorized")},
      {"a code without a reason phrase", Op::put, "/lol-perks/v1/currentpage", {599, {}, ""},
       err("LCU PUT /lol-perks/v1/currentpage \u2192 599 <unknown status code>")},
      {"a player id and a query are redacted", Op::get, "/lol-summoner/v2/summoners/puuid/0a1b-2c3d?fields=all",
       {500, {}, ""},
       err("LCU GET /lol-summoner/v2/summoners/puuid/<redacted>?<redacted> \u2192 500 Internal Server Error")},
      {"a redirect is not followed", Op::get, "/lol-x", {301, {{"Location", "/lol-y"}}, ""},
       err("LCU GET /lol-x \u2192 301 Moved Permanently")},
      {"204 without a body", Op::patch, "/lol-champ-select/v1/session/actions/3", {204, {}, ""}, std::string()},
      {"a body that is not UTF-8", Op::get, "/lol-b", {200, {}, "a\xff" "b"}, std::string("a\xEF\xBF\xBD" "b")},
      {"a compressed body", Op::get, "/lol-z", gz, std::string("{\"zipped\":true}")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestServer server(world->leaf, [&](const Received&) { return c.reply; });
    const auto creds = creds_for(server);
    Result<std::string> got = std::string();
    switch (c.op) {
      case Op::get:
        got = test::run_task(lcu_get(link(), creds, c.path));
        break;
      case Op::patch:
        got = test::run_task(lcu_send(link(), creds, "PATCH", c.path, Json{{"spell1Id", 4}}));
        break;
      case Op::put:
        got = test::run_task(lcu_put(link(), creds, c.path, std::int64_t{7}));
        break;
    }
    ASSERT_EQ(got.ok(), c.expected.ok()) << (got ? *got : got.error());
    if (got) {
      EXPECT_EQ(*got, *c.expected);
    } else {
      EXPECT_EQ(got.error(), c.expected.error());
      expect_clean(got.error(), creds);
    }
    auto seen = server.received();
    ASSERT_EQ(seen.size(), 1u) << "exactly one request, no retry";
    EXPECT_EQ(seen[0].target, c.path);
    EXPECT_EQ(seen[0].header("authorization"), "Basic " + base64_encode("riot:" + creds.token));
  }
}

TEST(LcuRest, BodiesAsTheClientReceivesThem) {
  struct Case {
    const char* label;
    std::function<rt::Task<Result<std::string>>(LcuCredentials)> send;
    std::string method;
    std::string body;
    std::optional<std::string> content_type;
  };
  Json page{{"name", "QUILLMERE \u2014 Ahri"}, {"primaryStyleId", 8100}, {"selectedPerkIds", {8112, 8139}}};
  const Case cases[] = {
      {"GET has no body", [](LcuCredentials c) { return lcu_get(link(), c, "/p"); }, "GET", "", std::nullopt},
      {"a JSON body, compact, in member order",
       [&](LcuCredentials c) { return lcu_send(link(), c, "POST", "/p", page); }, "POST",
       R"({"name":"QUILLMERE — Ahri","primaryStyleId":8100,"selectedPerkIds":[8112,8139]})", "application/json"},
      {"send without a body", [](LcuCredentials c) { return lcu_send(link(), c, "PUT", "/p", std::nullopt); }, "PUT", "",
       std::nullopt},
      {"a negative integer", [](LcuCredentials c) { return lcu_put(link(), c, "/p", std::int64_t{-5}); }, "PUT", "-5",
       "application/json"},
      {"an id beyond 53 bits", [](LcuCredentials c) { return lcu_put(link(), c, "/p", std::int64_t{9007199254740993}); },
       "PUT", "9007199254740993", "application/json"},
      {"put without a body", [](LcuCredentials c) { return lcu_put(link(), c, "/p", std::nullopt); }, "PUT", "",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestServer server(world->leaf, [](const Received&) { return Reply{200, {}, "ok"}; });
    auto got = test::run_task(c.send(creds_for(server)));
    ASSERT_TRUE(got.ok()) << got.error();
    auto seen = server.received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, c.method);
    EXPECT_EQ(seen[0].body, c.body);
    EXPECT_EQ(seen[0].header("content-type"), c.content_type);
  }
}

TEST(LcuRest, ABodyCutShortIsTheTransportsError) {
  Reply cut{200, {}, std::string(4096, 'x')};
  cut.fault = Reply::Fault::cut_mid_body;
  TestServer server(world->leaf, [&](const Received&) { return cut; });
  auto got = test::run_task(lcu_get(link(), creds_for(server), "/lol-x"));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().rfind("LCU ", 0), std::string::npos) << got.error();
}

// Saves environment variables and puts them back at the end of the scope.
class EnvGuard {
 public:
  explicit EnvGuard(std::vector<std::string> names) {
    for (auto& n : names) {
      const char* v = std::getenv(n.c_str());
      saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~EnvGuard() {
    for (const auto& [n, v] : saved_) {
      if (v) {
        ::setenv(n.c_str(), v->c_str(), 1);
      } else {
        ::unsetenv(n.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(LcuRest, OnlyTheLeagueClientRootIsTrusted) {
  const CertAndKey foreign = world->other.issue(2);
  const CertAndKey expired = world->root.issue(-1);
  test::TempDir system_dir;
  std::ofstream(system_dir.path() / "other.pem") << world->other.pem();
  std::system(("openssl rehash " + system_dir.path().string() + " >/dev/null 2>&1").c_str());

  struct Case {
    const char* label;
    const CertAndKey* leaf;
    bool other_root_in_system_paths;
  };
  const Case cases[] = {
      {"a certificate from another root", &foreign, false},
      {"an expired leaf under the right root", &expired, false},
      {"another root that only the system CA paths know", &foreign, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EnvGuard env({"SSL_CERT_FILE", "SSL_CERT_DIR"});
    if (c.other_root_in_system_paths) {
      ::setenv("SSL_CERT_FILE", (system_dir.path() / "other.pem").c_str(), 1);
      ::setenv("SSL_CERT_DIR", system_dir.path().c_str(), 1);
    }
    TestServer server(*c.leaf, [](const Received&) { return Reply{200, {}, "should not arrive"}; });
    const auto creds = creds_for(server);
    auto got = test::run_task(lcu_get(link(), creds, "/lol-gameflow/v1/gameflow-phase"));
    ASSERT_FALSE(got.ok());
    expect_clean(got.error(), creds);
    EXPECT_TRUE(server.received().empty()) << "a request went out over an unverified connection";
  }
}

TEST(LcuRest, AProxyFromTheEnvironmentIsNeverUsed) {
  EnvGuard env({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"});
  TestServer dead_proxy(std::nullopt, [](const Received&) { return Reply{502, {}, "proxy"}; });
  TestServer server(world->leaf, [](const Received&) { return Reply{200, {}, "\"ChampSelect\""}; });
  for (const char* n : {"no_proxy", "NO_PROXY"}) ::unsetenv(n);
  for (const char* n : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::setenv(n, dead_proxy.url("").c_str(), 1);
  }
  auto got = test::run_task(lcu_get(link(), creds_for(server), "/lol-gameflow/v1/gameflow-phase"));
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(*got, "\"ChampSelect\"");
  EXPECT_EQ(dead_proxy.connections(), 0);
}

TEST(LcuRest, AnUnusableRootFailsEveryRequest) {
  const std::string damaged = world->root.pem() + "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  for (const std::string& pem : {std::string("not a certificate"), std::string(), damaged}) {
    auto client = make_lcu_http_client(pem);
    ASSERT_FALSE(client.ok());
    EXPECT_EQ(client.error(), "failed to build LCU HTTP client");
  }
  ASSERT_TRUE(make_lcu_http_client(world->root.pem()).ok());

  // A link built with such a root sends nothing and answers the build error,
  // beside one built with the right root in the same process.
  TestServer server(world->leaf, [](const Received&) { return Reply{200, {}, "\"ChampSelect\""}; });
  const LcuState broken("not a certificate"), sound(world->root.pem());
  auto refused = test::run_task(lcu_get(broken.http(), creds_for(server), "/lol-gameflow/v1/gameflow-phase"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "failed to build LCU HTTP client");
  EXPECT_TRUE(server.received().empty());
  auto answered = test::run_task(lcu_get(sound.http(), creds_for(server), "/lol-gameflow/v1/gameflow-phase"));
  ASSERT_TRUE(answered.ok()) << answered.error();
  EXPECT_EQ(sound.root_pem(), world->root.pem());
}

// A client that accepts and never answers is given up after ten seconds (two
// to connect): a figure of the link's client, which the transport keeps
// (its time-outs are tested with the transport; a hung League-client request
// that frees the rune-page lock at its time-out, with the rune pages).
TEST(LcuRest, TheLinkGivesUpAfterTenSecondsAndConnectsWithinTwo) {
  auto client = link();
  ASSERT_TRUE(client.ok()) << client.error();
  EXPECT_EQ(client->options().total_timeout, std::optional<std::chrono::milliseconds>(10s));
  EXPECT_EQ(client->options().connect_timeout, 2s);
  EXPECT_EQ(lcu_total_timeout, 10s);
  EXPECT_EQ(lcu_connect_timeout, 2s);
}

TEST(LcuRest, RedactRequestPath) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"/lol-summoner/v2/summoners/puuid/abc-123", "/lol-summoner/v2/summoners/puuid/<redacted>"},
      {"/lol-perks/v1/inventory", "/lol-perks/v1/inventory"},
      {"/a/puuid", "/a/puuid"},
      {"/a/puuid/", "/a/puuid/<redacted>"},
      {"/a/puuid/puuid/x", "/a/puuid/<redacted>/<redacted>"},
      {"/a/puuid/x/puuid/y/z", "/a/puuid/<redacted>/puuid/<redacted>/z"},
      {"/a/PUUID/x", "/a/PUUID/x"},
      {"/a/puuids/x", "/a/puuids/x"},
      {"/lol-x?name=Faker#KR1", "/lol-x?<redacted>"},
      {"/a/puuid/x?y=1?z", "/a/puuid/<redacted>?<redacted>"},
      {"/a?", "/a?<redacted>"},
      {"puuid/x", "puuid/<redacted>"},
      {"", ""},
      {"/", "/"},
      {"//puuid//", "//puuid/<redacted>/"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_request_path(c.path), c.expected) << c.path;
}

// The exception events the analytics relay received so far whose message
// holds `marker`.
std::vector<Json> reports_with(const std::string& marker) {
  std::vector<Json> out;
  for (auto& r : world->analytics.requests("analytics")) {
    auto body = json::parse(r.value("body", ""));
    if (!body) continue;
    auto props = body->value("properties", Json::object());
    auto list = props.value("$exception_list", Json::array());
    if (!list.empty() && list[0].value("value", "").find(marker) != std::string::npos) out.push_back(props);
  }
  return out;
}

TEST(LcuRest, ReportCommandErrorReportsOnceAndPassesTheOutcomeOn) {
  LcuState state;
  struct Case {
    const char* label;
    std::optional<LcuCredentials> stored;
    Result<int> outcome;
    std::size_t reports;
    bool connected;
  };
  const Case cases[] = {
      {"a success", LcuCredentials{1, "t"}, 42, 0, false},
      {"not connected", std::nullopt, lcu_not_connected_error(), 0, false},
      {"an error while connected", LcuCredentials{1, "t"}, err("marker-1 LCU GET /x \u2192 404 Not Found"), 1, true},
      {"an error after the client went away", std::nullopt, err("marker-2 Couldn't connect to server"), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    state.update(c.stored);
    auto passed = report_command_error(state, "lcu_test_scope", c.outcome);
    ASSERT_EQ(passed.ok(), c.outcome.ok());
    if (passed) {
      EXPECT_EQ(*passed, *c.outcome);
    } else {
      EXPECT_EQ(passed.error(), c.outcome.error());
    }
  }
  // Reports leave one by one in the order they were made: once a marker
  // made last has arrived, every report of the cases has too.
  report_error("marker", "marker-end of the cases");
  ASSERT_TRUE(test::wait_until([] { return !reports_with("marker-end").empty(); }));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.reports == 0) continue;
    auto seen = reports_with(c.outcome.error().substr(0, 8));
    ASSERT_EQ(seen.size(), c.reports);
    EXPECT_EQ(seen[0]["scope"], "lcu_test_scope");
    EXPECT_EQ(seen[0]["lcu_connected"], c.connected);
  }
  EXPECT_TRUE(reports_with("LCU not connected").empty());
}

}  // namespace
}  // namespace qm
