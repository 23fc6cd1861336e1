// The analytics channel and the reports against the simulated analytics relay
// over real TLS. The channel is process-wide and starts once, so every case
// here shares one relay and one channel and tags its events to find them.
#include "telemetry/telemetry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <regex>

#include "commands/lcu/lcu.hpp"
#include "settings/settings.hpp"
#include "support/peersim.hpp"
#include "support/wait.hpp"
#include "telemetry/reports.hpp"

namespace qm {
namespace {

using namespace std::chrono_literals;

const std::string project_key = "phc_TESTKEY0123456789abcdefghijABCDEFGHIJ012345";
const std::string relay_key(64, 'e');

test::Peersim* relay = nullptr;

class Channel : public ::testing::Environment {
 public:
  void SetUp() override {
    relay = new test::Peersim();
    Settings s = default_settings();
    s.extra_ca_certificate = relay->ca_pem();
    s.relay_api_key = relay_key;
    install_settings(s);
    init_telemetry(project_key, relay->url("analytics") + "/");
    install_panic_hook();
  }
  void TearDown() override { delete relay; }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new Channel);

// The bodies that reached the relay whose exception value contains `tag`.
std::vector<Json> received(const std::string& tag) {
  std::vector<Json> out;
  for (const auto& r : relay->requests("analytics")) {
    auto body = json::parse(r.value("body", ""));
    if (!body) continue;
    auto text = json::dump(*body);
    if (text.find(tag) != std::string::npos) out.push_back(*body);
  }
  return out;
}

std::vector<Json> wait_for(const std::string& tag, std::size_t n) {
  std::vector<Json> got;
  test::wait_until([&] { return (got = received(tag)).size() >= n; });
  return got;
}

void allow(bool enabled, std::string id) {
  set_telemetry_enabled(enabled);
  set_install_id(std::move(id));
}

TEST(Analytics, RequestAsTheRelayExpectsIt) {
  allow(true, "install-1");
  report_error("dd_get_items", "Failed to fetch items: tag-shape");
  auto got = wait_for("tag-shape", 1);
  ASSERT_EQ(got.size(), 1u);
  const Json& body = got[0];

  std::vector<std::string> members;
  for (const auto& [k, v] : body.items()) members.push_back(k);
  EXPECT_EQ(members, (std::vector<std::string>{"api_key", "uuid", "event", "$distinct_id", "properties", "timestamp"}));
  EXPECT_EQ(body["api_key"], project_key);
  EXPECT_TRUE(std::regex_match(body["uuid"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(body["event"], "$exception");
  EXPECT_EQ(body["$distinct_id"], "install-1");
  EXPECT_EQ(body["timestamp"], nullptr);
  EXPECT_EQ(json::dump(body["properties"]),
            R"({"scope":"dd_get_items","$exception_list":[{"type":"dd_get_items","value":"Failed to fetch items: tag-shape",)"
            R"("mechanism":{"handled":true,"synthetic":false}}],"source":"desktop.backend","app_version":"0.3.0",)"
            R"("os":"linux","os_arch":")" +
                std::string(platform_arch()) + R"("})");

  for (const auto& r : relay->requests("analytics")) {
    if (r.value("body", "").find("tag-shape") == std::string::npos) continue;
    EXPECT_EQ(r["method"], "POST");
    EXPECT_EQ(r["path"], "/i/v0/e/");
    EXPECT_EQ(r["headers"]["content-type"], "application/json");
  }
}

TEST(Analytics, SendsOnlyWithConsentAndAnInstallId) {
  struct Case {
    bool enabled;
    std::string id;
    bool sent;
  };
  const Case cases[] = {{true, "", false}, {false, "install-2", false}, {true, "install-2", true}, {false, "", false}};
  int i = 0;
  for (const auto& c : cases) {
    allow(c.enabled, c.id);
    std::string tag = "tag-consent-" + std::to_string(i++);
    report_error("scope", tag);
    allow(true, "install-marker");
    report_error("scope", tag + "-marker");
    // The marker goes out after the case's event would have: once it is
    // there, the case's event has had its chance.
    ASSERT_EQ(wait_for(tag + "-marker", 1).size(), 1u);
    EXPECT_EQ(received(tag).size(), c.sent ? 2u : 1u) << tag;
  }
}

TEST(Analytics, FixedPropertiesWinAndOnlyObjectsAddMembers) {
  allow(true, "install-3");
  auto e = build_event("x", Json{{"source", "page"}, {"os", "windows"}, {"os_arch", "arm"}, {"app_version", "9"}, {"k", 1}});
  ASSERT_TRUE(e);
  EXPECT_EQ(json::dump(e->properties), R"({"source":"desktop.backend","os":"linux","os_arch":")" +
                                           std::string(platform_arch()) + R"(","app_version":"0.3.0","k":1})");
  for (const Json& p : {Json::array({1, 2}), Json("text"), Json(nullptr)}) {
    auto f = build_event("x", p);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->properties.size(), 4u);
  }
}

// What is not worth a report is decided by the failure's kind where it is
// made (report_command_error, the WebSocket supervisor), never here by text:
// a League-client failure that merely reads like a known one is reported.
TEST(Reports, SkipTheExpectedKindsOnly) {
  allow(true, "install-4");
  LcuState state;
  (void)report_command_error(state, "lcu_hover_champion", Result<Json>(lcu_not_connected_error()));
  (void)report_command_error(state, "lcu_hover_champion", Result<Json>(err("LCU not connected.")));
  report_lcu_ws_error("read", "");
  report_error("marker", "tag-skip-done");
  ASSERT_EQ(wait_for("tag-skip-done", 1).size(), 1u);
  std::vector<std::string> types;
  for (const auto& r : relay->requests("analytics")) {
    auto body = json::parse(r.value("body", ""));
    if (body && (*body)["$distinct_id"] == "install-4") {
      types.push_back((*body)["properties"]["$exception_list"][0]["type"]);
      const Json& props = (*body)["properties"];
      if (types.back() == "lcu_hover_champion") {
        EXPECT_EQ(props["lcu_connected"], false);
      }
      if (types.back() == "lcu_ws.read") {
        EXPECT_EQ(props["stage"], "read");
      }
    }
  }
  EXPECT_EQ(types, (std::vector<std::string>{"lcu_hover_champion", "lcu_ws.read", "marker"}));
}

TEST(Reports, PlayerIdentifiersAndKeysNeverLeave) {
  allow(true, "install-5");
  const std::string puuid(78, 'Q');
  report_error("api_find_summoner", "tag-pii: Player 6#X1234 puuid " + puuid + " from 10.1.2.3");
  report_panic("tag-pii-panic: Jöhn Døe#X12", "src/x.cpp:1:2", "frame 0 " + puuid);
  auto got = wait_for("tag-pii", 2);
  ASSERT_EQ(got.size(), 2u);
  for (const auto& b : got) {
    auto text = json::dump(b);
    for (const std::string& secret : {std::string("X1234"), puuid, std::string("10.1.2.3"), std::string("Døe"), relay_key,
                                      relay->url("analytics")}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    }
  }
}

TEST(Reports, BacktracesNameModulesWithoutTheirFolders) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  ASSERT_FALSE(ec);
  const std::string bt = capture_backtrace();
  EXPECT_NE(bt.find("0: " + exe.filename().string() + "("), std::string::npos) << bt;
  EXPECT_EQ(bt.find(exe.parent_path().string()), std::string::npos) << bt;
}

// The panicking thread waits for its report's send, and only so long: with
// the standard wait (one second) a relay that holds the request does not
// hold the panic, and with a wait longer than any test, report_panic
// returns once the relay has answered, not before.
TEST(Reports, APanicReportWaitsForItsSendButNotForASilentRelay) {
  allow(true, "install-6");
  {
    std::future<void> panicking;
    auto held = relay->hold({{"peer", "analytics"}, {"times", 1}});
    panicking =
        std::async(std::launch::async, [] { report_panic("tag-waits", std::nullopt, "", 2 * test::wait_limit); });
    ASSERT_EQ(wait_for("tag-waits", 1).size(), 1u);
    EXPECT_NE(panicking.wait_for(0s), std::future_status::ready) << "it did not wait for the send";
    EXPECT_EQ(held.release(), 1);
    EXPECT_EQ(panicking.wait_for(test::wait_limit), std::future_status::ready) << "the answer did not end the wait";
  }
  {
    std::future<void> panicking;
    auto held = relay->hold({{"peer", "analytics"}, {"times", 1}});
    panicking = std::async(std::launch::async, [] { report_panic("tag-hang", std::nullopt, ""); });
    EXPECT_EQ(panicking.wait_for(test::wait_limit), std::future_status::ready) << "a silent relay held the panic";
    // Sent all the same, on its own thread.
    ASSERT_EQ(wait_for("tag-hang", 1).size(), 1u);
    EXPECT_EQ(held.release(), 1);
  }
  EXPECT_EQ(panic_report_wait, 1s);

  // Off: nothing is sent and nothing is waited for, whatever the wait.
  allow(false, "install-6");
  {
    std::future<void> panicking;
    auto held = relay->hold({{"peer", "analytics"}, {"times", 1}});
    panicking =
        std::async(std::launch::async, [] { report_panic("tag-off", std::nullopt, "", 2 * test::wait_limit); });
    EXPECT_EQ(panicking.wait_for(test::wait_limit), std::future_status::ready);
  }
  allow(true, "install-6");
  report_error("marker", "tag-after-the-off-case");
  ASSERT_EQ(wait_for("tag-after-the-off-case", 1).size(), 1u);
  EXPECT_TRUE(received("tag-off").empty());
}

TEST(Analytics, FullQueueDropsWithoutBlockingAndQueuedEventsObeyConsent) {
  allow(true, "install-7");
  // The worker sits on a request the relay holds while the queue fills up.
  std::future<void> flood;
  auto held = relay->hold({{"peer", "analytics"}, {"times", 1}});
  report_error("flood", "tag-flood-first");
  ASSERT_EQ(wait_for("tag-flood-first", 1).size(), 1u);  // logged on arrival: the worker now waits
  // Capture never waits on the network: the flood is over while the relay
  // still holds the worker's request.
  flood = std::async(std::launch::async, [] {
    for (int i = 0; i < 300; ++i) report_error("flood", "tag-flood");
  });
  ASSERT_EQ(flood.wait_for(test::wait_limit), std::future_status::ready) << "a full queue blocked its caller";
  // Everything still queued was captured with consent, which is now withdrawn.
  set_telemetry_enabled(false);
  EXPECT_EQ(held.release(), 1);
  ASSERT_TRUE(test::wait_until([] { return telemetry_idle(); })) << "the worker did not go through the queue";
  allow(true, "install-7");
  report_error("marker", "tag-flood-done");
  ASSERT_EQ(wait_for("tag-flood-done", 1).size(), 1u);
  // The one in flight when consent went, and the marker: nothing queued left.
  EXPECT_EQ(received("tag-flood").size(), 2u);
}

TEST(Analytics, AFullQueueKeepsTheFirst128AndDropsTheRest) {
  allow(true, "install-8");
  auto held = relay->hold({{"peer", "analytics"}, {"times", 1}});
  report_error("bound", "tag-bq-first");
  ASSERT_EQ(wait_for("tag-bq-first", 1).size(), 1u);  // the worker now waits on it
  for (int i = 0; i < 200; ++i) report_error("bound", "tag-bq-item-" + std::to_string(i) + ".");
  EXPECT_EQ(held.release(), 1);
  ASSERT_EQ(wait_for("tag-bq-item-", 128).size(), 128u);
  // Queued after the drain, so everything queued before it has arrived first.
  report_error("marker", "tag-bq-done");
  ASSERT_EQ(wait_for("tag-bq-done", 1).size(), 1u);
  std::vector<int> sent;
  for (const auto& b : received("tag-bq-item-")) {
    const std::string v = b["properties"]["$exception_list"][0]["value"];
    sent.push_back(std::stoi(v.substr(std::string("tag-bq-item-").size())));
  }
  std::vector<int> first_128(128);
  for (int i = 0; i < 128; ++i) first_128[i] = i;
  EXPECT_EQ(sent, first_128);
}

}  // namespace
}  // namespace qm
