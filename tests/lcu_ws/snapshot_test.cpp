// The snapshot's JSON form, its equality as publishing sees it, and the
// shared state with its generations.
#include <gtest/gtest.h>

#include "commands/lcu_ws/snapshot.hpp"
#include "support/test_app.hpp"

namespace qm {
namespace {

constexpr const char* idle_json =
    R"({"phase":"None","queueId":-1,"gameMode":"","localCellId":-1,"championId":0,"championPickIntent":0,)"
    R"("canHoverChampion":false,"pickLockedIn":false,"assignedPosition":"","spell1Id":0,"spell2Id":0,)"
    R"("enemyPicks":[],"allyPicks":[],"bannedChampionIds":[],"myTeamBans":[],"theirTeamBans":[],)"
    R"("unavailableChampionIds":[],"pickableChampionIds":null})";

ChampSelectSnapshot busy() {
  ChampSelectSnapshot s;
  s.phase = "ChampSelect";
  s.queueId = 420;
  s.gameMode = "CLASSIC";
  s.localCellId = 2;
  s.championId = 64;
  s.championPickIntent = 64;
  s.canHoverChampion = true;
  s.assignedPosition = "jungle";
  s.spell1Id = 4;
  s.spell2Id = 11;
  s.enemyPicks = {{5, 99, ""}};
  s.allyPicks = {{0, 1, "top"}, {1, 2, "middle"}};
  s.bannedChampionIds = {3, 4};
  s.myTeamBans = {3};
  s.theirTeamBans = {4};
  s.unavailableChampionIds = {1, 2, 3, 4, 99};
  s.pickableChampionIds = std::vector<std::int32_t>{64, 70};
  return s;
}

struct Published {
  test::TestApp app;
  std::shared_ptr<ChampSelectState> state = std::make_shared<ChampSelectState>();
  Published() { app.state().manage(state); }
  std::vector<std::string> updates() {
    std::vector<std::string> out;
    for (const auto& [name, payload] : app.events()) {
      EXPECT_EQ(name, "champ-select:update");
      out.push_back(json::dump(payload));
    }
    return out;
  }
};

TEST(Snapshot, IdleJsonInMemberOrder) {
  EXPECT_EQ(json::dump(champ_select_snapshot_json(ChampSelectSnapshot{})), idle_json);
  ChampSelectSnapshot s;
  s.pickableChampionIds = std::vector<std::int32_t>{};
  s.enemyPicks = {{-1, 2147483647, "bottom"}};
  EXPECT_EQ(json::dump(champ_select_snapshot_json(s)),
            R"({"phase":"None","queueId":-1,"gameMode":"","localCellId":-1,"championId":0,"championPickIntent":0,)"
            R"("canHoverChampion":false,"pickLockedIn":false,"assignedPosition":"","spell1Id":0,"spell2Id":0,)"
            R"("enemyPicks":[{"cellId":-1,"championId":2147483647,"assignedPosition":"bottom"}],"allyPicks":[],)"
            R"("bannedChampionIds":[],"myTeamBans":[],"theirTeamBans":[],"unavailableChampionIds":[],)"
            R"("pickableChampionIds":[]})");
}

TEST(Snapshot, ResetKeepsOnlyThePhase) {
  ChampSelectSnapshot s = busy();
  reset_champ_select_snapshot(s);
  ChampSelectSnapshot expected;
  expected.phase = "ChampSelect";
  EXPECT_EQ(s, expected);
}

TEST(Snapshot, PublishesOnlyWhatChanged) {
  const struct {
    const char* name;
    void (*change)(ChampSelectSnapshot&);
    bool differs;
  } cases[] = {
      {"nothing", [](ChampSelectSnapshot&) {}, false},
      {"phase only", [](ChampSelectSnapshot& s) { s.phase = "GameStart"; }, true},
      {"one pick's position", [](ChampSelectSnapshot& s) { s.allyPicks[1].assignedPosition = "bottom"; }, true},
      {"list order", [](ChampSelectSnapshot& s) { std::swap(s.bannedChampionIds[0], s.bannedChampionIds[1]); }, true},
      {"pickable absent", [](ChampSelectSnapshot& s) { s.pickableChampionIds.reset(); }, true},
      {"pickable empty", [](ChampSelectSnapshot& s) { s.pickableChampionIds->clear(); }, true},
      {"a flag", [](ChampSelectSnapshot& s) { s.pickLockedIn = true; }, true},
  };
  for (const auto& c : cases) {
    Published p;
    ChampSelectSnapshot previous = busy();
    ChampSelectSnapshot current = busy();
    c.change(current);
    EXPECT_EQ(previous != current, c.differs) << c.name;
    publish_champ_select_snapshot(p.app, previous, current, champ_select_generation(p.app));
    auto updates = p.updates();
    if (c.differs) {
      ASSERT_EQ(updates.size(), 1u) << c.name;
      EXPECT_EQ(updates[0], json::dump(champ_select_snapshot_json(current))) << c.name;
      EXPECT_EQ(get_champ_select_snapshot(*p.state), current) << c.name;
    } else {
      EXPECT_TRUE(updates.empty()) << c.name;
      EXPECT_EQ(get_champ_select_snapshot(*p.state), ChampSelectSnapshot{}) << c.name;
    }
  }
}

TEST(Snapshot, AbsentAndEmptyPickableListsShowDifferently) {
  Published p;
  ChampSelectSnapshot none;
  none.phase = "ChampSelect";
  ChampSelectSnapshot empty = none;
  empty.pickableChampionIds = std::vector<std::int32_t>{};
  publish_champ_select_snapshot(p.app, none, empty, champ_select_generation(p.app));
  publish_champ_select_snapshot(p.app, empty, none, champ_select_generation(p.app));
  auto updates = p.updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_NE(updates[0].find(R"("pickableChampionIds":[]})"), std::string::npos);
  EXPECT_NE(updates[1].find(R"("pickableChampionIds":null})"), std::string::npos);
}

TEST(Snapshot, WithoutTheStateTheChangeIsStillPushed) {
  test::TestApp app;
  publish_champ_select_snapshot(app, ChampSelectSnapshot{}, busy(), champ_select_generation(app));
  ASSERT_EQ(app.events().size(), 1u);
  EXPECT_EQ(json::dump(app.events()[0].second), json::dump(champ_select_snapshot_json(busy())));
  reset_champ_select_state(app);  // nothing to reset, nothing sent
  EXPECT_EQ(app.events().size(), 1u);
  announce_champ_select_reset(app);
  ASSERT_EQ(app.events().size(), 2u);
  EXPECT_EQ(json::dump(app.events()[1].second), idle_json);
}

TEST(Snapshot, ResetsStartANewGenerationThatOldPublishersCannotWriteInto) {
  Published p;
  auto old_generation = champ_select_generation(p.app);
  publish_champ_select_snapshot(p.app, ChampSelectSnapshot{}, busy(), old_generation);
  EXPECT_EQ(get_champ_select_snapshot(*p.state), busy());

  reset_champ_select_state(p.app);  // silent
  EXPECT_EQ(get_champ_select_snapshot(*p.state), ChampSelectSnapshot{});
  EXPECT_EQ(p.updates().size(), 1u);

  // A task aborted before the reset but still running its last step.
  ChampSelectSnapshot late = busy();
  late.championId = 1;
  publish_champ_select_snapshot(p.app, busy(), late, old_generation);
  EXPECT_EQ(get_champ_select_snapshot(*p.state), ChampSelectSnapshot{});
  EXPECT_EQ(p.updates().size(), 1u);

  // Its successor publishes normally.
  publish_champ_select_snapshot(p.app, ChampSelectSnapshot{}, late, champ_select_generation(p.app));
  EXPECT_EQ(get_champ_select_snapshot(*p.state), late);

  // The watcher's announced reset stores and pushes the idle snapshot.
  auto before = champ_select_generation(p.app);
  announce_champ_select_reset(p.app);
  EXPECT_NE(champ_select_generation(p.app), before);
  EXPECT_EQ(get_champ_select_snapshot(*p.state), ChampSelectSnapshot{});
  auto updates = p.updates();
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_EQ(updates[2], idle_json);
}

}  // namespace
}  // namespace qm
