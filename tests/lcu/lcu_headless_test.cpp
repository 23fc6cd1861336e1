// The whole program against the simulated League client: quillmere-headless
// finds the client in /proc by itself, follows it through a restart and its
// exit, acts on it for the page, and never lets the token out.
#include <gtest/gtest.h>

#include <fstream>

#include "lcu/lcu_support.hpp"

namespace qm {
namespace {

using Host = test::HeadlessHost;

TEST(LcuHeadless, FindsActsFollowsAndKeepsTheTokenIn) {
  test::CliRoot root;
  test::LcuPeer peer(root, {"--lcu-process", "--lcu-scenario", test::scenario("lcu-champ-select.json"), "--peer",
                            "analytics"});
  std::vector<std::string> tokens = {peer.token()};
  test::TempDir home;
  Json settings = {{"lcu_root_certificate", root.pem()},
                   {"analytics_host", peer.sim().url("analytics")},
                   {"analytics_project_key", "phc_lcu_headless"},
                   {"extra_ca_certificate", peer.sim().ca_pem()},
                   {"ddragon_base_url", test::marker_host(peer.sim())}};
  std::ofstream(home.path() / "settings.json") << json::dump(settings);
  Host host({{"XDG_DATA_HOME", home.path().string()},
             {"QUILLMERE_SETTINGS", (home.path() / "settings.json").string()}});
  ASSERT_EQ(host.call("telemetry_set_install_id", {{"id", "lcu-headless-test"}})["ok"], true);

  // Found by itself on its first pass.
  const int first_port = peer.port();
  ASSERT_TRUE(host.wait_for("LCU detected \u2014 port: " + std::to_string(first_port)));
  EXPECT_TRUE(host.wait_for(R"({"event":"lcu-status","payload":true})"));
  EXPECT_EQ(host.call("lcu_is_connected")["value"], true);

  // Acting for the page.
  EXPECT_EQ(json::dump(host.call("lcu_hover_champion", {{"championId", 517}})), R"({"id":3,"ok":true,"value":null})");
  EXPECT_EQ(host.call("lcu_set_my_spells", {{"spell1Id", 4}, {"spell2Id", 14}})["ok"], true);
  auto patches = peer.requests("PATCH");
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_EQ(patches[0]["body"], R"({"championId":517,"completed":false})");
  EXPECT_EQ(patches[1]["body"], R"({"spell1Id":4,"spell2Id":14})");
  EXPECT_EQ(host.call("lcu_hover_champion", {{"championId", 555}})["error"],
            "That champion has been picked or banned.");

  peer.set_state({{"regionLocale", {{"region", "PBE"}}}, {"platformId", "PBE1"}});
  EXPECT_EQ(host.call("lcu_get_platform_id")["value"], "PBE1");

  // Restarted on another port, then gone.
  peer.call({{"action", "restart"}, {"port", "new"}, {"token", test::fresh_token()}});
  tokens.push_back(peer.token());
  const int second_port = peer.port();
  ASSERT_TRUE(host.wait_for("LCU restarted \u2014 port: " + std::to_string(second_port)));
  EXPECT_EQ(host.call("lcu_get_platform_id")["value"], "PBE1") << "the new credentials are in use";
  peer.call({{"action", "exit"}});
  ASSERT_TRUE(host.wait_for("LCU disconnected"));
  EXPECT_TRUE(host.wait_for(R"({"event":"lcu-status","payload":false})"));
  EXPECT_EQ(host.call("lcu_hover_champion", {{"championId", 1}})["error"], "LCU not connected");
  EXPECT_EQ(host.call("lcu_is_connected")["value"], false);

  // A report made last closes the series (reports leave in the order they
  // were made): once it has arrived, any report of the calls before it has.
  EXPECT_FALSE(host.call(test::marker_command)["ok"]);

  // The captured reports: the refused hover and the unmapped region (once
  // per call), never "LCU not connected".
  // The event stream's own reports (its reconnects while the client
  // restarts) are left out here; they are checked with the stream.
  std::string captured;
  std::vector<std::string> scopes;
  EXPECT_TRUE(test::wait_until([&] {
    captured.clear();
    scopes.clear();
    for (auto& r : peer.sim().requests("analytics")) {
      captured += r.value("body", "");
      auto body = json::parse(r.value("body", ""));
      if (!body) continue;  // the marker's own request for versions
      std::string scope = body->value("properties", Json::object()).value("scope", "");
      if (scope != "lcu_ws") scopes.push_back(scope);
    }
    return !scopes.empty() && scopes.back() == test::marker_command;
  })) << "the marker report did not arrive";
  scopes.pop_back();
  EXPECT_EQ(scopes, (std::vector<std::string>{"lcu_hover_champion", "lcu", "lcu"}));
  EXPECT_EQ(captured.find("LCU not connected"), std::string::npos);

  auto lines = host.finish();
  const std::string err = host.stderr_text();
  EXPECT_NE(err.find("[lcu] region-locale returned unmapped region 'PBE'\n"), std::string::npos) << err;

  std::string out;
  for (const auto& l : lines) out += l + "\n";
  for (const auto& t : tokens) {
    for (const std::string& secret : {t, base64_encode("riot:" + t)}) {
      EXPECT_EQ(out.find(secret), std::string::npos) << "the token is on standard output";
      EXPECT_EQ(err.find(secret), std::string::npos) << "the token is on standard error";
      EXPECT_EQ(captured.find(secret), std::string::npos) << "the token is in a report";
    }
  }
}

}  // namespace
}  // namespace qm
