#include "net/http.hpp"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <filesystem>
#include <fstream>
#include <future>

#include "json/json.hpp"
#include "support/process.hpp"
#include "support/tls_server.hpp"
#include "support/wait.hpp"

namespace qm::net {
namespace {

namespace asio = boost::asio;
using qm::test::CertAndKey;
using qm::test::Received;
using qm::test::Reply;
using qm::test::TestCa;
using qm::test::TestServer;
using namespace std::chrono_literals;

enum class Path { async, blocking };

Result<Response> send_async(const HttpClient& client, Request request) {
  asio::io_context io;
  std::optional<Result<Response>> out;
  asio::co_spawn(
      io, [&]() -> asio::awaitable<void> { out.emplace(co_await client.send(std::move(request))); }, asio::detached);
  io.run();
  return std::move(*out);
}

Result<Response> send(Path path, const HttpClient& client, Request request) {
  return path == Path::async ? send_async(client, std::move(request)) : client.send_blocking(std::move(request));
}

const char* name(Path p) { return p == Path::async ? "async" : "blocking"; }

class HttpTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ca = new TestCa("Quillmere Test Root");
    other_ca = new TestCa("Somebody Else's Root");
    ip_leaf = new CertAndKey(ca->issue("IP:127.0.0.1"));
    named_leaf = new CertAndKey(ca->issue("DNS:league.invalid"));
    foreign_leaf = new CertAndKey(other_ca->issue("IP:127.0.0.1"));
  }

  // Most tests trust the test root the way the League client link does.
  static ClientOptions pinned() {
    ClientOptions o;
    o.trust = Trust::pinned_root;
    o.pinned_ca_pem = ca->cert_pem();
    o.use_proxy_from_environment = false;
    return o;
  }

  static inline TestCa* ca = nullptr;
  static inline TestCa* other_ca = nullptr;
  static inline CertAndKey* ip_leaf = nullptr;
  static inline CertAndKey* named_leaf = nullptr;
  static inline CertAndKey* foreign_leaf = nullptr;
};

void expect_no_address(const std::string& text, const TestServer& server) {
  EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
  EXPECT_EQ(text.find(std::to_string(server.port())), std::string::npos) << text;
  EXPECT_EQ(text.find("https"), std::string::npos) << text;
}

TEST_F(HttpTest, RequestsArriveAndAnswersComeBack) {
  struct Case {
    const char* label;
    Request request;
    Reply reply;
    // what the server must see
    std::optional<std::string> content_type;  // nullopt: no such header
    std::string content_length;               // "" when none is expected
  };
  const Case cases[] = {
      {"GET with a key header", {"GET", "/items?x=1", {{"X-Api-Key", "k123"}, {"Accept", "application/json"}}, {}},
       {200, {{"X-Thing", "v1"}, {"X-Thing", "v2"}}, "hello"}, std::nullopt, ""},
      {"POST with a typed body", {"POST", "/events", {{"Content-Type", "application/json"}}, R"({"a":1})"},
       {201, {}, "created"}, "application/json", "7"},
      {"PUT without a body", {"PUT", "/page", {}, {}}, {204, {}, ""}, std::nullopt, "0"},
      {"PATCH with an untyped body", {"PATCH", "/sel", {}, "-5"}, {200, {}, "ok"}, std::nullopt, "2"},
      {"DELETE answered 404", {"DELETE", "/gone", {}, {}}, {404, {}, "nope"}, std::nullopt, ""},
      {"gzip answer", {"GET", "/zipped", {}, {}}, {200, {}, std::string(100000, 'z') + "end", true}, std::nullopt, ""},
      {"bytes that are not UTF-8", {"GET", "/bin", {}, {}}, {200, {}, "a\xff" "b"}, std::nullopt, ""},
  };
  for (Path path : {Path::async, Path::blocking}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " / " + name(path));
      TestServer server(*ip_leaf, [&](const Received&) { return c.reply; });
      HttpClient client(pinned());
      Request request = c.request;
      request.url = server.url(c.request.url);
      auto r = send(path, client, request);
      ASSERT_TRUE(r.ok()) << r.error();

      auto seen = server.received();
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].method, c.request.method);
      EXPECT_EQ(seen[0].target, c.request.url);
      for (const auto& [n, v] : c.request.headers) {
        std::string lower = n;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(seen[0].header(lower), v) << n;
      }
      EXPECT_EQ(seen[0].body, c.request.body.value_or(""));
      EXPECT_EQ(seen[0].header("content-type"), c.content_type);
      EXPECT_EQ(seen[0].header("content-length").value_or(""), c.content_length);
      EXPECT_EQ(seen[0].header("expect"), std::nullopt);
      EXPECT_NE(seen[0].header("accept-encoding").value_or("").find("gzip"), std::string::npos);

      EXPECT_EQ(r->status, c.reply.status);
      EXPECT_EQ(r->body, c.reply.body);
      EXPECT_FALSE(r->body_error);
      EXPECT_EQ(r->effective_url, request.url);
      EXPECT_EQ(r->text(), json::lossy_utf8(c.reply.body));
      if (!c.reply.headers.empty()) {
        EXPECT_EQ(r->header(c.reply.headers[0].first), c.reply.headers[0].second) << "the first of a name";
      }
    }
  }
}

TEST_F(HttpTest, ResponseHeadersAreLowerCasedAndFoundInAnyCase) {
  TestServer server(*ip_leaf, [](const Received&) { return Reply{200, {{"X-Mixed-Case", "Value"}}, ""}; });
  auto r = HttpClient(pinned()).send_blocking({"GET", server.url("/"), {}, {}});
  ASSERT_TRUE(r.ok()) << r.error();
  auto it = std::find_if(r->headers.begin(), r->headers.end(), [](const auto& h) { return h.first == "x-mixed-case"; });
  ASSERT_NE(it, r->headers.end());
  EXPECT_EQ(it->second, "Value");
  EXPECT_EQ(r->header("X-MIXED-case"), "Value");
  EXPECT_EQ(r->header("x-absent"), std::nullopt);
}

TEST_F(HttpTest, RequestsThatCouldSplitAHeaderAreRefused) {
  const Request cases[] = {
      {"GET", "", {{"X-Api-Key", "k\r\nX-Evil: 1"}}, {}},
      {"GET", "", {{"X-Api-Key", "k\nX-Evil: 1"}}, {}},
      {"GET", "", {{"X-Evil: 1\r\nX-Api-Key", "k"}}, {}},
      {"GET", "", {{"", "k"}}, {}},
      {"GET /x HTTP/1.1\r\nX-Evil:", "", {}, {}},
  };
  TestServer server(*ip_leaf, [](const Received&) { return Reply{}; });
  HttpClient client(pinned());
  for (Path path : {Path::async, Path::blocking}) {
    for (Request request : cases) {
      request.url = server.url("/");
      auto r = send(path, client, request);
      EXPECT_FALSE(r.ok()) << name(path);
    }
  }
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(HttpTest, TrustFollowsTheClientsProfile) {
  ClientOptions system;
  system.use_proxy_from_environment = false;
  ClientOptions system_plus_test_root = system;
  system_plus_test_root.extra_ca_pem = ca->cert_pem();
  struct Case {
    const char* label;
    ClientOptions options;
    const CertAndKey& leaf;
    bool accepted;
  };
  const Case cases[] = {
      {"pinned root, name not checked", pinned(), *named_leaf, true},
      {"pinned root, other CA", pinned(), *foreign_leaf, false},
      {"system + extra root", system_plus_test_root, *ip_leaf, true},
      {"system + extra root, wrong name", system_plus_test_root, *named_leaf, false},
      {"system only", system, *ip_leaf, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestServer server(c.leaf, [](const Received&) { return Reply{200, {}, "trusted"}; });
    auto r = HttpClient(c.options).send_blocking({"GET", server.url("/x"), {}, {}});
    auto a = send_async(HttpClient(c.options), {"GET", server.url("/x"), {}, {}});
    for (const auto* out : {&r, &a}) {
      EXPECT_EQ(out->ok(), c.accepted);
      if (out->ok()) {
        EXPECT_EQ((*out)->body, "trusted");
      } else {
        expect_no_address(out->error(), server);
      }
    }
  }
}

// One server, clients of different trust in turn: neither a pooled connection
// nor a cached trust store may carry one client's trust over to another.
TEST_F(HttpTest, TrustDoesNotLeakBetweenClients) {
  ClientOptions system;
  system.use_proxy_from_environment = false;
  ClientOptions extra = system;
  extra.extra_ca_pem = ca->cert_pem();
  ClientOptions pinned_other = pinned();
  pinned_other.pinned_ca_pem = other_ca->cert_pem();

  TestServer server(*ip_leaf, [](const Received&) { return Reply{200, {}, "x"}; });
  HttpClient plain_client(system), extra_client(extra), pinned_client(pinned()), other_client(pinned_other);
  const std::pair<const HttpClient*, bool> steps[] = {
      {&plain_client, false}, {&extra_client, true},  {&plain_client, false},
      {&pinned_client, true}, {&other_client, false}, {&plain_client, false},
  };
  for (Path path : {Path::async, Path::blocking}) {
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      auto r = send(path, *steps[i].first, {"GET", server.url("/"), {}, {}});
      EXPECT_EQ(r.ok(), steps[i].second) << name(path) << " step " << i;
    }
  }
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

ClientOptions with_bundle(const std::filesystem::path& bundle, std::string extra_ca_pem = {}) {
  ClientOptions o;
  o.use_proxy_from_environment = false;
  o.system_ca_bundle = bundle.string();
  o.extra_ca_pem = std::move(extra_ca_pem);
  return o;
}

// What a client of the system's trust accepts is what its bundle holds, and
// an extra root beside it; refusals are curl's certificate error.
TEST_F(HttpTest, TheSystemStoreTrustsWhatItsBundleHolds) {
  test::TempDir dir;
  struct Case {
    const char* label;
    const std::string& bundle;
    std::string extra;
    const CertAndKey& leaf;
    bool accepted;
  };
  const Case cases[] = {
      {"root in the bundle", ca->cert_pem(), "", *ip_leaf, true},
      {"root in the bundle, wrong name", ca->cert_pem(), "", *named_leaf, false},
      {"another root in the bundle", other_ca->cert_pem(), "", *ip_leaf, false},
      // curl's own stores take any certificate they hold as an anchor.
      {"the peer's own certificate in the bundle", ip_leaf->cert_pem, "", *ip_leaf, true},
      {"extra root beside the bundle", other_ca->cert_pem(), ca->cert_pem(), *ip_leaf, true},
      {"the bundle beside an extra root", other_ca->cert_pem(), ca->cert_pem(), *foreign_leaf, true},
      {"neither the bundle nor the extra root", ca->cert_pem(), ca->cert_pem(), *foreign_leaf, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto bundle = dir.path() / ("bundle-" + std::to_string(n++) + ".pem");
    write_file(bundle, c.bundle);
    TestServer server(c.leaf, [](const Received&) { return Reply{200, {}, "trusted"}; });
    for (Path path : {Path::async, Path::blocking}) {
      auto r = send(path, HttpClient(with_bundle(bundle, c.extra)), {"GET", server.url("/"), {}, {}});
      if (c.accepted) {
        ASSERT_TRUE(r.ok()) << name(path) << ": " << r.error();
        EXPECT_EQ(r->body, "trusted");
      } else {
        ASSERT_FALSE(r.ok()) << name(path);
        EXPECT_EQ(r.error(), curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION)) << name(path);
      }
    }
  }
}

// A client reads its bundle once, at its first connection, and every later
// connection is verified against that one store: here the bundle is gone
// before the second. Each connection goes to a server of its own, since a
// pooled or resumed one would not be verified again.
TEST_F(HttpTest, EveryConnectionOfAClientIsVerifiedByTheStoreItReadOnce) {
  test::TempDir dir;
  const auto bundle = dir.path() / "roots.pem";
  auto answer = [](const Received&) { return Reply{200, {}, "trusted"}; };
  for (Path path : {Path::async, Path::blocking}) {
    SCOPED_TRACE(name(path));
    write_file(bundle, ca->cert_pem());
    HttpClient client(with_bundle(bundle));
    TestServer first(*ip_leaf, answer), second(*ip_leaf, answer), third(*ip_leaf, answer);
    TestServer foreign(*foreign_leaf, answer);
    auto r = send(path, client, {"GET", first.url("/"), {}, {}});
    ASSERT_TRUE(r.ok()) << r.error();
    std::filesystem::remove(bundle);
    for (const TestServer* server : {&second, &third}) {
      r = send(path, client, {"GET", server->url("/"), {}, {}});
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(r->body, "trusted");
      EXPECT_EQ(server->connections(), 1);
    }
    r = send(path, client, {"GET", foreign.url("/"), {}, {}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION));
    // A new client reads the bundle afresh, and finds none.
    r = send(path, HttpClient(with_bundle(bundle)), {"GET", first.url("/"), {}, {}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), curl_easy_strerror(CURLE_SSL_CACERT_BADFILE));
  }
}

// The League client's token must never go through a proxy from the
// environment; other clients honour one.
TEST_F(HttpTest, ProxyFromTheEnvironmentOnlyWhenAllowed) {
  TestServer dead_proxy(std::nullopt, [](const Received&) { return Reply{502, {}, "proxy"}; });
  TestServer server(*ip_leaf, [](const Received&) { return Reply{200, {}, "direct"}; });
  const char* names[] = {"https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* n : names) {
    const char* v = std::getenv(n);
    saved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
    ::unsetenv(n);
  }
  ::setenv("https_proxy", dead_proxy.url("").c_str(), 1);

  ClientOptions no_proxy = pinned();
  ClientOptions env_proxy = pinned();
  env_proxy.use_proxy_from_environment = true;
  auto direct = HttpClient(no_proxy).send_blocking({"GET", server.url("/"), {}, {}});
  auto proxied = HttpClient(env_proxy).send_blocking({"GET", server.url("/"), {}, {}});

  for (const auto& [n, v] : saved) {
    if (v) {
      ::setenv(n.c_str(), v->c_str(), 1);
    } else {
      ::unsetenv(n.c_str());
    }
  }
  ASSERT_TRUE(direct.ok()) << direct.error();
  EXPECT_EQ(direct->body, "direct");
  EXPECT_FALSE(proxied.ok() && proxied->body == "direct");
  EXPECT_EQ(dead_proxy.connections(), 1);
}

TEST_F(HttpTest, BadTrustTextFailsEveryRequest) {
  ClientOptions bad_pin = pinned();
  bad_pin.pinned_ca_pem = "not a certificate";
  ClientOptions empty_pin = pinned();
  empty_pin.pinned_ca_pem.clear();
  ClientOptions bad_extra;
  bad_extra.use_proxy_from_environment = false;
  bad_extra.extra_ca_pem = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  TestServer server(*ip_leaf, [](const Received&) { return Reply{}; });
  for (const auto& o : {bad_pin, empty_pin, bad_extra}) {
    EXPECT_FALSE(HttpClient(o).send_blocking({"GET", server.url("/"), {}, {}}).ok());
    EXPECT_FALSE(send_async(HttpClient(o), {"GET", server.url("/"), {}, {}}).ok());
  }
}

TEST_F(HttpTest, RedirectsFollowTheClientsRule) {
  TestServer plain(std::nullopt, [](const Received&) { return Reply{200, {}, "plain"}; });
  TestServer elsewhere(*ip_leaf, [](const Received&) { return Reply{200, {}, "elsewhere"}; });
  std::string self_url;
  TestServer server(*ip_leaf, [&](const Received& r) -> Reply {
    if (r.target == "/to-b") return {302, {{"Location", "/b"}}, "moved"};
    if (r.target == "/to-b-absolute") return {307, {{"Location", self_url + "/b"}}, ""};
    if (r.target == "/see-other") return {303, {{"Location", "/b"}}, ""};
    if (r.target == "/to-http") return {302, {{"Location", plain.url("/")}}, ""};
    if (r.target == "/to-other-port") return {302, {{"Location", elsewhere.url("/")}}, "stay"};
    if (r.target == "/loop") return {302, {{"Location", "/loop"}}, ""};
    if (r.target == "/b") return {200, {{"X-Leg", "b"}}, "b:" + r.method + ":" + r.body};
    return {404, {}, ""};
  });
  self_url = server.url("");

  struct Case {
    const char* label;
    Redirects rule;
    Request request;
    bool ok;
    long status;
    std::string body;
    std::string final_path;
  };
  const Case cases[] = {
      {"https redirect followed", Redirects::follow_https, {"GET", "/to-b", {}, {}}, true, 200, "b:GET:", "/b"},
      {"http redirect not followed", Redirects::follow_https, {"GET", "/to-http", {}, {}}, false, 0, "", ""},
      {"same origin followed", Redirects::same_origin_only, {"GET", "/to-b", {{"X-Api-Key", "k"}}, {}}, true, 200,
       "b:GET:", "/b"},
      {"307 keeps method and body", Redirects::same_origin_only, {"POST", "/to-b-absolute", {}, "data"}, true, 200,
       "b:POST:data", "/b"},
      {"303 turns POST into GET", Redirects::same_origin_only, {"POST", "/see-other", {}, "data"}, true, 200,
       "b:GET:", "/b"},
      {"other port not followed", Redirects::same_origin_only, {"GET", "/to-other-port", {{"X-Api-Key", "k"}}, {}},
       true, 302, "stay", "/to-other-port"},
      {"redirect loop ends", Redirects::same_origin_only, {"GET", "/loop", {}, {}}, false, 0, "", ""},
      {"none follows nothing", Redirects::none, {"GET", "/to-b", {}, {}}, true, 302, "moved", "/to-b"},
  };
  for (Path path : {Path::async, Path::blocking}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " / " + name(path));
      ClientOptions o = pinned();
      o.redirects = c.rule;
      Request request = c.request;
      request.url = server.url(request.url);
      auto r = send(path, HttpClient(o), request);
      ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? "" : r.error());
      if (!r.ok()) continue;
      EXPECT_EQ(r->status, c.status);
      EXPECT_EQ(r->body, c.body);
      EXPECT_EQ(r->effective_url, server.url(c.final_path));
      if (c.status == 200) {
        EXPECT_EQ(r->header("x-leg"), "b") << "headers of the last answer";
      }
    }
    for (const auto& seen : server.received()) {
      if (seen.target == "/b" && seen.method == "GET") {
        EXPECT_EQ(seen.header("content-type"), std::nullopt);
      }
    }
  }
  EXPECT_EQ(plain.connections(), 0);
  EXPECT_EQ(elsewhere.connections(), 0);
  // Same-origin legs carry the caller's headers along.
  int keyed_b = 0;
  for (const auto& seen : server.received()) keyed_b += seen.target == "/b" && seen.header("x-api-key") == "k";
  EXPECT_EQ(keyed_b, 2);
}

// A peer that stops answering never answers at all here, and every limit but
// the case's own is longer than the test waits: only that limit can end the
// request, so its ending at all is the limit at work.
TEST_F(HttpTest, PeersThatStopAnsweringDoNotHoldARequest) {
  struct Case {
    const char* label;
    TestServer::Mode mode;
    ClientOptions options;
  };
  const auto beyond_the_wait = std::chrono::duration_cast<std::chrono::seconds>(4 * test::wait_limit);
  ClientOptions base = pinned();
  base.connect_timeout = beyond_the_wait;
  base.stall_timeout = beyond_the_wait;
  ClientOptions connect = base;
  connect.connect_timeout = 300ms;
  ClientOptions stall = base;
  stall.stall_timeout = 1s;
  ClientOptions total = base;
  total.total_timeout = 300ms;
  const Case cases[] = {
      {"no TLS handshake, connect time-out", TestServer::Mode::never_handshake, connect},
      {"no answer, stall time-out", TestServer::Mode::answer, stall},
      {"no answer, total time-out", TestServer::Mode::answer, total},
  };
  Reply hang;
  hang.fault = Reply::Fault::hang;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::future<Result<Response>> sent;
    TestServer server(*ip_leaf, [&](const Received&) { return hang; }, c.mode);
    sent = std::async(std::launch::async,
                      [&] { return send_async(HttpClient(c.options), {"GET", server.url("/"), {}, {}}); });
    ASSERT_EQ(sent.wait_for(test::wait_limit), std::future_status::ready) << "the request is still held";
    auto r = sent.get();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
    expect_no_address(r.error(), server);
  }
}

TEST_F(HttpTest, ABodyCutShortIsReportedBesideTheHead) {
  Reply cut{200, {{"X-Head", "here"}}, std::string(20000, 'x')};
  cut.fault = Reply::Fault::cut_mid_body;
  TestServer server(*ip_leaf, [&](const Received&) { return cut; });
  for (Path path : {Path::async, Path::blocking}) {
    auto r = send(path, HttpClient(pinned()), {"GET", server.url("/"), {}, {}});
    ASSERT_TRUE(r.ok()) << name(path) << ": " << r.error();
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->header("x-head"), "here");
    ASSERT_TRUE(r->body_error) << name(path);
    EXPECT_FALSE(r->body_error->empty());
    EXPECT_LT(r->body.size(), cut.body.size());
  }
}

TEST_F(HttpTest, ConnectionsAreReusedByCopiesOfAClient) {
  TestServer server(*ip_leaf, [](const Received&) { return Reply{200, {}, "x"}; });
  HttpClient client(pinned());
  HttpClient copy = client;
  for (const HttpClient* c : {&client, &copy, &client}) ASSERT_TRUE(send_async(*c, {"GET", server.url("/"), {}, {}}).ok());
  EXPECT_EQ(server.connections(), 1);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(copy.send_blocking({"GET", server.url("/"), {}, {}}).ok());
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(HttpTest, ManyConcurrentSendsFromAPoolAllComplete) {
  TestServer server(*ip_leaf, [](const Received& r) { return Reply{200, {}, "echo " + r.target}; });
  HttpClient client(pinned());
  asio::thread_pool pool(4);
  constexpr int n = 64;
  std::atomic<int> right{0};
  for (int i = 0; i < n; ++i) {
    asio::co_spawn(
        pool,
        [&, i]() -> asio::awaitable<void> {
          auto path = "/item/" + std::to_string(i);
          // A temporary client: the request must keep what it needs alive.
          auto r = co_await HttpClient(client).send({"GET", server.url(path), {}, {}});
          if (r.ok() && r->body == "echo " + path) ++right;
        },
        asio::detached);
  }
  pool.join();
  EXPECT_EQ(right.load(), n);
}

// A request given up by its caller (here for a timer) ends at once: the
// peer never answers and the client's own limits are longer than the test
// waits, so nothing else could end it.
TEST_F(HttpTest, AnAbandonedRequestEndsAtOnce) {
  using namespace asio::experimental::awaitable_operators;
  Reply hang;
  hang.fault = Reply::Fault::hang;
  const auto beyond_the_wait = std::chrono::duration_cast<std::chrono::seconds>(4 * test::wait_limit);
  ClientOptions options = pinned();
  options.stall_timeout = beyond_the_wait;
  HttpClient client(options);
  bool timer_won = false;
  std::future<void> ran;
  TestServer server(*ip_leaf, [&](const Received&) { return hang; });
  ran = std::async(std::launch::async, [&] {
    asio::io_context io;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          asio::steady_timer timer(io, 200ms);
          auto which = co_await (client.send({"GET", server.url("/"), {}, {}}) || timer.async_wait(asio::use_awaitable));
          timer_won = which.index() == 1;
        },
        asio::detached);
    io.run();
  });
  ASSERT_EQ(ran.wait_for(test::wait_limit), std::future_status::ready) << "the abandoned request held on";
  EXPECT_TRUE(timer_won);
  // The client still works afterwards.
  TestServer ok_server(*ip_leaf, [](const Received&) { return Reply{200, {}, "fine"}; });
  auto r = send_async(client, {"GET", ok_server.url("/"), {}, {}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->body, "fine");
}

}  // namespace
}  // namespace qm::net
