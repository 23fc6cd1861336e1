// A scripted champion select through the whole program: the simulated client
// plays its event stream to quillmere-headless, which finds the client by
// itself; the page's view is the exact sequence of "champ-select:update"
// lines, with the idle snapshot when the client restarts and when it goes.
#include <gtest/gtest.h>

#include <fstream>

#include "commands/lcu_ws/snapshot.hpp"
#include "lcu/lcu_support.hpp"

namespace qm {
namespace {

using Host = test::HeadlessHost;

// The idle snapshot with members replaced, as the page receives it.
std::string snapshot(const Json& members) {
  Json j = champ_select_snapshot_json(ChampSelectSnapshot{});
  for (const auto& [k, v] : members.items()) {
    if (!j.contains(k)) throw std::runtime_error("no snapshot member " + k);
    j[k] = v;
  }
  return json::dump(j);
}

void wait_synchronised(test::LcuPeer& peer) {
  Json w = peer.call({{"action", "ws_wait"}});
  ASSERT_EQ(w["synchronised"], true) << json::dump(w);
}

void play(test::LcuPeer& peer, const std::string& name) {
  Json r = peer.call({{"action", "ws_play"}});
  ASSERT_EQ(r["played"], Json::array({name}));
}

TEST(ChampSelectHeadless, AScriptedChampionSelectReachesThePageInOrder) {
  test::CliRoot root;
  test::LcuPeer peer(root, {"--lcu-process", "--peer", "analytics"});
  test::TempDir home;
  Json settings = {{"lcu_root_certificate", root.pem()},
                   {"analytics_host", peer.sim().url("analytics")},
                   {"analytics_project_key", "phc_lcu_ws_headless"},
                   {"extra_ca_certificate", peer.sim().ca_pem()},
                   {"ddragon_base_url", test::marker_host(peer.sim())}};
  std::ofstream(home.path() / "settings.json") << json::dump(settings);
  Host host({{"XDG_DATA_HOME", home.path().string()},
             {"QUILLMERE_SETTINGS", (home.path() / "settings.json").string()}});
  ASSERT_EQ(host.call("telemetry_set_install_id", {{"id", "lcu-ws-headless-test"}})["ok"], true);
  peer.call({{"action", "ws_script"}, {"file", test::scenario("lcu-ws-champ-select.json")}});

  ASSERT_TRUE(host.next_with("LCU detected \u2014 port: " + std::to_string(peer.port())));
  // The client is idle: the stream's start publishes nothing.
  wait_synchronised(peer);

  const Json entered = {{"phase", "ChampSelect"}, {"queueId", 400}, {"gameMode", "CLASSIC"}, {"localCellId", 1},
                        {"canHoverChampion", true}, {"assignedPosition", "jungle"}, {"spell1Id", 11},
                        {"spell2Id", 4}, {"pickableChampionIds", {1, 64, 103, 157, 266}}};
  auto with = [](Json base, const Json& more) {
    for (const auto& [k, v] : more.items()) base[k] = v;
    return base;
  };
  const Json hovered = with(entered, {{"championPickIntent", 64}});
  const Json banned = with(hovered, {{"bannedChampionIds", {157, 266}}, {"myTeamBans", {266}},
                                     {"theirTeamBans", {157}}, {"unavailableChampionIds", {157, 266}}});
  const Json picked = with(banned, {{"enemyPicks", {{{"cellId", 2}, {"championId", 103}, {"assignedPosition", ""}}}},
                                    {"allyPicks", {{{"cellId", 0}, {"championId", 1}, {"assignedPosition", "top"}}}},
                                    {"unavailableChampionIds", {1, 103, 157, 266}}});
  const Json locked = with(picked, {{"championId", 64}, {"championPickIntent", 0}, {"canHoverChampion", false},
                                    {"pickLockedIn", true}});

  play(peer, "enter");
  EXPECT_EQ(host.next_update(), snapshot(entered));
  play(peer, "hover");
  EXPECT_EQ(host.next_update(), snapshot(hovered));

  // A Close frame ends the session; the next one starts over from the client.
  play(peer, "close");
  EXPECT_EQ(host.next_update(), snapshot(hovered));
  wait_synchronised(peer);

  // Frames that change nothing send nothing: the next update is the bans'.
  play(peer, "noise");
  play(peer, "bans");
  EXPECT_EQ(host.next_update(), snapshot(banned));
  play(peer, "picks");
  EXPECT_EQ(host.next_update(), snapshot(picked));
  play(peer, "lock-in");
  EXPECT_EQ(host.next_update(), snapshot(locked));
  EXPECT_EQ(json::dump(host.call("lcu_get_champ_select_snapshot")["value"]), snapshot(locked));
  play(peer, "game start");
  EXPECT_EQ(host.next_update(), snapshot(with(locked, {{"phase", "GameStart"}})));
  play(peer, "leave");
  EXPECT_EQ(host.next_update(), snapshot(Json::object()));

  // Back into champion select, then the client restarts: the page is told the
  // idle snapshot at once, and the new stream brings the select back.
  peer.call({{"action", "ws_script"}, {"file", test::scenario("lcu-ws-champ-select.json")}});
  play(peer, "enter");
  EXPECT_EQ(host.next_update(), snapshot(entered));
  peer.call({{"action", "restart"}, {"port", "new"}, {"token", test::fresh_token()}});
  ASSERT_TRUE(host.next_with("LCU restarted \u2014 port: " + std::to_string(peer.port())));
  EXPECT_EQ(host.next_update(), snapshot(Json::object()));
  EXPECT_EQ(host.next_update(), snapshot(entered));

  // The client goes away: the idle snapshot, then "lcu-status" false.
  peer.call({{"action", "exit"}});
  ASSERT_TRUE(host.next_with("LCU disconnected"));
  EXPECT_EQ(host.next_update(), snapshot(Json::object()));
  EXPECT_TRUE(host.next_with(R"({"event":"lcu-status","payload":false})"));
  EXPECT_EQ(json::dump(host.call("lcu_get_champ_select_snapshot")["value"]), snapshot(Json::object()));

  // Reports: the frame that was not JSON, at its stage; never the expected
  // endings of a session. A report made last closes the series (reports
  // leave in the order they were made).
  EXPECT_FALSE(host.call(test::marker_command)["ok"]);
  std::vector<Json> ws_reports;
  EXPECT_TRUE(test::wait_until([&] {
    ws_reports.clear();
    bool marked = false;
    for (auto& r : peer.sim().requests("analytics")) {
      auto body = json::parse(r.value("body", ""));
      if (!body) continue;  // the marker's own request for versions
      Json props = body->value("properties", Json::object());
      if (props.value("scope", "") == "lcu_ws") ws_reports.push_back(props);
      marked = marked || props.value("scope", "") == test::marker_command;
    }
    return marked;
  })) << "the marker report did not arrive";

  auto lines = host.finish();
  std::string updates;
  int count = 0;
  for (const auto& l : lines) {
    if (l.starts_with(R"({"event":"champ-select:update")") || l.starts_with("LCU ")) updates += l.substr(0, 160) + "\n";
    count += l.starts_with(R"({"event":"champ-select:update")");
  }
  EXPECT_EQ(count, 12) << "no update beyond the ones above:\n" << updates;

  const std::string err = host.stderr_text();
  EXPECT_NE(err.find("LCU WS: ws closed by server; retry in 500ms\n"), std::string::npos) << err;

  bool parse_report = false;
  for (const auto& p : ws_reports) {
    const std::string text = json::dump(p);
    EXPECT_EQ(text.find("ws closed by server"), std::string::npos) << text;
    EXPECT_EQ(text.find("ws stream ended"), std::string::npos) << text;
    if (p.value("stage", "") == "parse") {
      parse_report = true;
      EXPECT_NE(text.find("malformed JSON at line 1 column 2"), std::string::npos) << text;
    }
  }
  EXPECT_TRUE(parse_report);
}

}  // namespace
}  // namespace qm
