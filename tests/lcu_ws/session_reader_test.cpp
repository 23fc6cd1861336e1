// Reading champion-select sessions into the snapshot: the lenient rules as
// tables of small sessions, then the real samples recorded from clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "commands/lcu_ws/session_reader.hpp"
#include "json/json.hpp"

namespace qm {
namespace {

Json parse_or_die(std::string_view text) {
  auto j = json::parse(text);
  if (!j) throw std::runtime_error("bad test JSON: " + j.error());
  return *j;
}

// The idle snapshot with some members replaced (JSON names and values).
ChampSelectSnapshot snapshot_from(const Json& overlay) {
  Json j = champ_select_snapshot_json(ChampSelectSnapshot{});
  for (const auto& [k, v] : overlay.items()) {
    if (!j.contains(k)) throw std::runtime_error("no snapshot member " + k);
    j[k] = v;
  }
  auto s = json::read_record<ChampSelectSnapshot>(j);
  if (!s) throw std::runtime_error(s.error());
  return *s;
}

// The listed members of the snapshot must have these JSON values.
void expect_members(const ChampSelectSnapshot& s, const Json& expected, const std::string& label) {
  Json actual = champ_select_snapshot_json(s);
  for (const auto& [k, v] : expected.items()) {
    ASSERT_TRUE(actual.contains(k)) << label << ": no member " << k;
    EXPECT_EQ(json::dump(actual[k]), json::dump(v)) << label << ": " << k;
  }
}

struct SessionCase {
  const char* name;
  const char* prior;    // snapshot members before the session (JSON object)
  const char* session;  // the champion-select session
  const char* expect;   // snapshot members after it
};

// A snapshot that already shows a champion select, to see what a session leaves alone.
constexpr const char* busy = R"({"localCellId":2,"championId":7,"championPickIntent":8,"assignedPosition":"top",
  "spell1Id":4,"spell2Id":14,"enemyPicks":[{"cellId":6,"championId":55,"assignedPosition":""}],
  "allyPicks":[{"cellId":1,"championId":44,"assignedPosition":"jungle"}],"pickableChampionIds":[1,2]})";

const SessionCase session_cases[] = {
    {"their team missing leaves enemy picks", busy, R"({"myTeam":[]})",
     R"({"enemyPicks":[{"cellId":6,"championId":55,"assignedPosition":""}]})"},
    {"their team empty empties enemy picks", busy, R"({"theirTeam":[]})", R"({"enemyPicks":[]})"},
    {"my team missing keeps own entry and allies, pickable not completed, flags cleared, bans recomputed",
     R"({"localCellId":2,"championId":7,"championPickIntent":8,"assignedPosition":"top","spell1Id":4,"spell2Id":14,
         "allyPicks":[{"cellId":1,"championId":44,"assignedPosition":"jungle"}],"pickableChampionIds":[1,2],
         "canHoverChampion":true,"pickLockedIn":true,"bannedChampionIds":[99],"unavailableChampionIds":[99]})",
     R"({"localPlayerCellId":2,"theirTeam":[{"cellId":6,"championId":61}],
         "actions":[[{"type":"ban","completed":true,"championId":12,"actorCellId":6}]]})",
     R"({"championId":7,"championPickIntent":8,"assignedPosition":"top","spell1Id":4,"spell2Id":14,
         "allyPicks":[{"cellId":1,"championId":44,"assignedPosition":"jungle"}],"pickableChampionIds":[1,2],
         "canHoverChampion":false,"pickLockedIn":false,"bannedChampionIds":[12],"myTeamBans":[],
         "theirTeamBans":[12],"unavailableChampionIds":[12,61]})"},
    {"without localPlayerCellId the previous cell excludes the local player", R"({"localCellId":2})",
     R"({"myTeam":[{"cellId":2,"championId":10},{"cellId":3,"championId":11}]})",
     R"({"localCellId":2,"championId":10,"allyPicks":[{"cellId":3,"championId":11,"assignedPosition":""}],
         "unavailableChampionIds":[11]})"},
    {"champion 0, negative or missing is neither a pick nor unavailable", "{}",
     R"({"localPlayerCellId":0,"myTeam":[{"cellId":0},{"cellId":1,"championId":0},{"cellId":2,"championId":-3},
         {"cellId":3}],"theirTeam":[{"cellId":5,"championId":0},{"cellId":6}]})",
     R"({"allyPicks":[],"enemyPicks":[],"unavailableChampionIds":[]})"},
    {"picks sorted by cell, equal cells keep array order", "{}",
     R"({"localPlayerCellId":0,"myTeam":[{"cellId":4,"championId":1,"assignedPosition":"b"},
         {"cellId":2,"championId":2,"assignedPosition":"x"},{"cellId":2,"championId":3,"assignedPosition":"y"}],
         "theirTeam":[{"cellId":9,"championId":5},{"cellId":7,"championId":6,"assignedPosition":7}]})",
     R"({"allyPicks":[{"cellId":2,"championId":2,"assignedPosition":"x"},{"cellId":2,"championId":3,"assignedPosition":"y"},
         {"cellId":4,"championId":1,"assignedPosition":"b"}],
         "enemyPicks":[{"cellId":7,"championId":6,"assignedPosition":""},{"cellId":9,"championId":5,"assignedPosition":""}]})"},
    {"a ban both declared and acted is listed once; a hovered ban is none", "{}",
     R"({"bans":{"myTeamBans":[20,20,10],"theirTeamBans":[30]},
         "actions":[[{"type":"ban","completed":true,"championId":20,"isAllyAction":true},
                     {"type":"ban","completed":false,"championId":40,"isAllyAction":true},
                     {"type":"ban","championId":41,"isAllyAction":true},
                     {"type":"Ban","completed":true,"championId":42,"isAllyAction":true}]]})",
     R"({"myTeamBans":[10,20],"theirTeamBans":[30],"bannedChampionIds":[10,20,30]})"},
    {"bans attributed by isAllyAction before the actor cell", "{}",
     R"({"myTeam":[{"cellId":1}],"theirTeam":[{"cellId":6}],
         "actions":[[{"type":"ban","completed":true,"championId":5,"isAllyAction":false,"actorCellId":1},
                     {"type":"ban","completed":true,"championId":6,"isAllyAction":true,"actorCellId":6}]]})",
     R"({"myTeamBans":[6],"theirTeamBans":[5],"bannedChampionIds":[5,6]})"},
    {"bans without isAllyAction attributed by actor cell, or to neither team", "{}",
     R"({"myTeam":[{"cellId":1}],"theirTeam":[{"cellId":6},{"cellId":4294967303}],
         "actions":[[{"type":"ban","completed":true,"championId":5,"actorCellId":1},
                     {"type":"ban","completed":true,"championId":6,"actorCellId":6,"isAllyAction":"yes"},
                     {"type":"ban","completed":true,"championId":7,"actorCellId":7},
                     {"type":"ban","completed":true,"championId":8,"actorCellId":9},
                     {"type":"ban","completed":true,"championId":9}]]})",
     R"({"myTeamBans":[5],"theirTeamBans":[6,7],"bannedChampionIds":[5,6,7,8,9]})"},
    {"action groups that are not arrays are skipped", "{}",
     R"({"actions":[{"type":"ban","completed":true,"championId":3},
         [{"type":"ban","completed":true,"championId":4}],5]})",
     R"({"bannedChampionIds":[4]})"},
    {"duplicate picks allowed: unavailable equals the bans", "{}",
     R"({"allowDuplicatePicks":true,"localPlayerCellId":0,"myTeam":[{"cellId":1,"championId":3}],
         "theirTeam":[{"cellId":5,"championId":4}],"bans":{"myTeamBans":[9,0,-1]}})",
     R"({"unavailableChampionIds":[9],"allyPicks":[{"cellId":1,"championId":3,"assignedPosition":""}]})"},
    {"duplicate picks not allowed unless the member is exactly true", "{}",
     R"({"allowDuplicatePicks":"true","localPlayerCellId":0,"myTeam":[{"cellId":0,"championId":2},{"championId":3}],
         "theirTeam":[{"championId":4}]})",
     R"({"unavailableChampionIds":[3,4]})"},
    {"own entry: first member in the local cell; fields of the wrong type keep their value", busy,
     R"({"localPlayerCellId":3,"myTeam":[{"cellId":3,"championId":0,"championPickIntent":-5,"assignedPosition":null,
         "spell1Id":5.0,"spell2Id":18446744073709552000},{"cellId":3,"championId":99,"spell1Id":1}]})",
     R"({"localCellId":3,"championId":0,"championPickIntent":-5,"assignedPosition":"top","spell1Id":4,"spell2Id":14,
         "allyPicks":[]})"},
    {"pickable list completed with own champion and intent", R"({"pickableChampionIds":[9,3]})",
     R"({"localPlayerCellId":1,"myTeam":[{"cellId":1,"championId":5,"championPickIntent":3}]})",
     R"({"pickableChampionIds":[3,5,9]})"},
    {"absent pickable list stays absent even with a champion", "{}",
     R"({"localPlayerCellId":1,"myTeam":[{"cellId":1,"championId":5,"championPickIntent":6}]})",
     R"({"pickableChampionIds":null,"championId":5})"},
    {"an empty pickable list is completed, not left absent", R"({"pickableChampionIds":[]})",
     R"({"localPlayerCellId":1,"myTeam":[{"cellId":1,"championId":5}]})", R"({"pickableChampionIds":[5]})"},
    {"cell ids beyond 32 bits are narrowed for picks and the own entry", "{}",
     R"({"localPlayerCellId":4294967297,"myTeam":[{"cellId":1,"championId":5},{"cellId":2,"championId":6}]})",
     R"({"localCellId":1,"championId":5,"allyPicks":[{"cellId":2,"championId":6,"assignedPosition":""}]})"},
    {"ids written as 5.0 or as text never count", "{}",
     R"({"localPlayerCellId":1.0,"myTeam":[{"cellId":"1","championId":5},{"cellId":2,"championId":5.0}],
         "theirTeam":[{"cellId":3,"championId":"5"}]})",
     R"({"localCellId":-1,"allyPicks":[],"enemyPicks":[],"unavailableChampionIds":[5]})"},
    {"the session leaves phase, queue and game mode alone", R"({"phase":"ChampSelect","queueId":420,"gameMode":"CLASSIC"})",
     R"({"phase":"x","queueId":1,"gameMode":"ARAM","localPlayerCellId":0})",
     R"({"phase":"ChampSelect","queueId":420,"gameMode":"CLASSIC","localCellId":0})"},
    {"a session that is not an object only clears bans and flags", busy, "[1,2]",
     R"({"enemyPicks":[{"cellId":6,"championId":55,"assignedPosition":""}],"localCellId":2,"championId":7,
         "bannedChampionIds":[],"canHoverChampion":false})"},
};

TEST(SessionReader, AppliesSessionsByTheLenientRules) {
  for (const auto& c : session_cases) {
    ChampSelectSnapshot s = snapshot_from(parse_or_die(c.prior));
    apply_champ_select_session(parse_or_die(c.session), s);
    expect_members(s, parse_or_die(c.expect), c.name);
  }
}

TEST(SessionReader, PickActionSetsTheHoverFlags) {
  const struct {
    const char* actions;
    bool spectating;
    bool hover, locked;
  } cases[] = {
      {R"([[{"id":1,"actorCellId":0,"type":"pick","completed":false}]])", false, true, false},
      {R"([[{"id":1,"actorCellId":0,"type":"pick","completed":false},{"id":2,"actorCellId":0,"type":"pick","completed":true}]])",
       false, false, true},
      {R"([[{"id":1,"actorCellId":0,"type":"pick","completed":false}]])", true, false, false},
      {R"([])", false, false, false},
  };
  for (const auto& c : cases) {
    ChampSelectSnapshot s = snapshot_from(Json{{"canHoverChampion", true}, {"pickLockedIn", true}});
    Json session = parse_or_die(R"({"localPlayerCellId":0,"myTeam":[{"cellId":0}]})");
    session["actions"] = parse_or_die(c.actions);
    session["isSpectating"] = c.spectating;
    apply_champ_select_session(session, s);
    EXPECT_EQ(s.canHoverChampion, c.hover) << c.actions;
    EXPECT_EQ(s.pickLockedIn, c.locked) << c.actions;
  }
}

TEST(SessionReader, ChampionIdLists) {
  const struct {
    const char* value;
    const char* expect;  // JSON of the optional list
  } cases[] = {
      {R"([3,1,3,0,-2,1.5,"7"])", "[1,3]"},
      {R"([2147483647,2147483648,9223372036854775807,18446744073709551615])", "[2147483647]"},
      {"[]", "[]"},
      {R"([null,{},[]])", "[]"},
      {R"({"0":1})", "null"},
      {"null", "null"},
      {"12", "null"},
  };
  for (const auto& c : cases) {
    auto got = parse_champion_id_list(parse_or_die(c.value));
    EXPECT_EQ(json::dump(json::write_value(got)), c.expect) << c.value;
  }
}

TEST(SessionReader, GameflowQueue) {
  const struct {
    const char* gameflow;
    std::int32_t queue;
    const char* mode;
  } cases[] = {
      {R"({"gameData":{"queue":{"id":420,"gameMode":"CLASSIC"}}})", 420, "CLASSIC"},
      {R"({"gameData":{"queue":{"id":450}}})", 450, "old"},
      {R"({"gameData":{"queue":{"gameMode":"ARAM","id":"450"}}})", 7, "ARAM"},
      {R"({"gameData":{"queue":null}})", 7, "old"},
      {R"({"gameData":{}})", 7, "old"},
      {R"({"gameData":[{"queue":{"id":1}}]})", 7, "old"},
      {R"({"gameData":{"queue":{"id":4294967296}}})", 0, "old"},
      {"null", 7, "old"},
  };
  for (const auto& c : cases) {
    ChampSelectSnapshot s;
    s.queueId = 7;
    s.gameMode = "old";
    apply_gameflow_queue(parse_or_die(c.gameflow), s);
    EXPECT_EQ(s.queueId, c.queue) << c.gameflow;
    EXPECT_EQ(s.gameMode, c.mode) << c.gameflow;
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SessionReader, RealCustomGameSession) {
  Json session = parse_or_die(read_file(std::string(QM_REAL_DATA) +
                                        "/lcu-champ-select-session_GET_custom-2v2-bots_GAME_STARTING.json"));
  ChampSelectSnapshot s;
  apply_champ_select_session(session, s);
  // The bot's spells are 2^64-1 printed through a double: not integers, so they stay 0,
  // and the bot's seat is not the local one anyway.
  EXPECT_EQ(json::dump(champ_select_snapshot_json(s)),
            R"({"phase":"None","queueId":-1,"gameMode":"","localCellId":0,"championId":16,"championPickIntent":0,)"
            R"("canHoverChampion":false,"pickLockedIn":true,"assignedPosition":"","spell1Id":6,"spell2Id":7,)"
            R"("enemyPicks":[{"cellId":2,"championId":30,"assignedPosition":""},{"cellId":3,"championId":62,"assignedPosition":""}],)"
            R"("allyPicks":[{"cellId":1,"championId":96,"assignedPosition":""}],)"
            R"("bannedChampionIds":[113,133,523],"myTeamBans":[113,133,523],"theirTeamBans":[],)"
            R"("unavailableChampionIds":[30,62,96,113,133,523],"pickableChampionIds":null})");
}

TEST(SessionReader, RealDraftEvents) {
  Json events = parse_or_die(
      read_file(std::string(QM_REAL_DATA) + "/lcu-ws-champ-select-session-events_queue400_draft.json"));
  ASSERT_EQ(events.size(), 2u);
  ChampSelectSnapshot s;
  s.phase = "ChampSelect";
  apply_champ_select_session(events[0]["data"], s);
  EXPECT_EQ(json::dump(champ_select_snapshot_json(s)),
            R"({"phase":"ChampSelect","queueId":-1,"gameMode":"","localCellId":3,"championId":0,"championPickIntent":32,)"
            R"("canHoverChampion":true,"pickLockedIn":false,"assignedPosition":"top","spell1Id":6,"spell2Id":4,)"
            R"("enemyPicks":[],"allyPicks":[{"cellId":0,"championId":147,"assignedPosition":"utility"}],)"
            R"("bannedChampionIds":[21,24,25,35,53,55,266,875,950],"myTeamBans":[21,24,35,53,950],)"
            R"("theirTeamBans":[25,55,266,875,950],"unavailableChampionIds":[21,24,25,35,53,55,147,266,875,950],)"
            R"("pickableChampionIds":null})");
  apply_champ_select_session(events[1]["data"], s);
  EXPECT_EQ(json::dump(champ_select_snapshot_json(s)),
            R"({"phase":"ChampSelect","queueId":-1,"gameMode":"","localCellId":3,"championId":78,"championPickIntent":0,)"
            R"("canHoverChampion":false,"pickLockedIn":true,"assignedPosition":"top","spell1Id":12,"spell2Id":4,)"
            R"("enemyPicks":[{"cellId":5,"championId":238,"assignedPosition":""},{"cellId":6,"championId":37,"assignedPosition":""},)"
            R"({"cellId":7,"championId":91,"assignedPosition":""},{"cellId":8,"championId":800,"assignedPosition":""},)"
            R"({"cellId":9,"championId":223,"assignedPosition":""}],)"
            R"("allyPicks":[{"cellId":0,"championId":147,"assignedPosition":"utility"},{"cellId":1,"championId":910,"assignedPosition":"middle"},)"
            R"({"cellId":2,"championId":904,"assignedPosition":"jungle"},{"cellId":4,"championId":523,"assignedPosition":"bottom"}],)"
            R"("bannedChampionIds":[21,24,25,35,53,55,266,875,950],"myTeamBans":[21,24,35,53,950],)"
            R"("theirTeamBans":[25,55,266,875,950],)"
            R"("unavailableChampionIds":[21,24,25,35,37,53,55,91,147,223,238,266,523,800,875,904,910,950],)"
            R"("pickableChampionIds":null})");
}

// The hover refuses exactly the champions the page is shown as unavailable:
// both read the session through the one set of session rules.
TEST(SessionReader, HoverCheckAgreesWithTheSnapshot) {
  Json events = parse_or_die(
      read_file(std::string(QM_REAL_DATA) + "/lcu-ws-champ-select-session-events_queue400_draft.json"));
  std::vector<Json> sessions = {parse_or_die(read_file(
      std::string(QM_REAL_DATA) + "/lcu-champ-select-session_GET_custom-2v2-bots_GAME_STARTING.json"))};
  for (const auto& e : events) sessions.push_back(e["data"]);
  Json duplicates = sessions.back();
  duplicates["allowDuplicatePicks"] = true;
  sessions.push_back(duplicates);
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    SCOPED_TRACE("session " + std::to_string(i));
    ChampSelectSnapshot s;
    apply_champ_select_session(sessions[i], s);
    EXPECT_FALSE(s.unavailableChampionIds.empty());
    EXPECT_EQ(unavailable_champion_ids(sessions[i], s.localCellId), s.unavailableChampionIds);
    if (!s.canHoverChampion) continue;
    for (std::int32_t id = 1; id <= 1000; ++id) {
      const bool shown = std::binary_search(s.unavailableChampionIds.begin(), s.unavailableChampionIds.end(), id);
      auto hover = build_hover_request(sessions[i], id);
      const bool refused = !hover && hover.error() == "That champion has been picked or banned.";
      ASSERT_EQ(refused, shown) << "champion " << id;
    }
  }
}

}  // namespace
}  // namespace qm
