#include "commands/lcu_ws/session_reader.hpp"

#include <algorithm>
#include <limits>

#include "json/lenient.hpp"

namespace qm {


namespace {

using lenient::array_member;
using lenient::member;
using lenient::narrowed;
using lenient::text;

void sort_unique(std::vector<std::int32_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

void sort_by_cell(std::vector<ChampSelectPick>& picks) {
  std::stable_sort(picks.begin(), picks.end(),
                   [](const ChampSelectPick& a, const ChampSelectPick& b) { return a.cellId < b.cellId; });
}

std::string position_of(const Json& team_member) {
  const std::string* p = text(member(team_member, "assignedPosition"));
  return p ? *p : std::string();
}

void set_if(std::int32_t& field, const Json& object, std::string_view name) {
  if (auto v = narrowed(member(object, name))) field = *v;
}

}  // namespace

std::vector<ChampSelectPick> ally_picks(const Json& my_team, std::int32_t local_cell) {
  std::vector<ChampSelectPick> picks;
  if (!my_team.is_array()) return picks;
  for (const auto& m : my_team) {
    auto cell = narrowed(member(m, "cellId"));
    if (!cell || *cell == local_cell) continue;
    auto champion = narrowed(member(m, "championId"));
    if (!champion || *champion <= 0) continue;
    picks.push_back(ChampSelectPick{*cell, *champion, position_of(m)});
  }
  return picks;
}

std::vector<ChampSelectPick> enemy_picks(const Json& their_team) {
  std::vector<ChampSelectPick> picks;
  if (!their_team.is_array()) return picks;
  for (const auto& m : their_team) {
    auto champion = narrowed(member(m, "championId"));
    if (!champion || *champion <= 0) continue;
    auto cell = narrowed(member(m, "cellId"));
    if (!cell) continue;
    picks.push_back(ChampSelectPick{*cell, *champion, position_of(m)});
  }
  return picks;
}

void complete_pickable_champions(ChampSelectSnapshot& snapshot) {
  if (!snapshot.pickableChampionIds) return;
  auto& ids = *snapshot.pickableChampionIds;
  for (std::int32_t own : {snapshot.championId, snapshot.championPickIntent}) {
    if (own > 0 && std::find(ids.begin(), ids.end(), own) == ids.end()) ids.push_back(own);
  }
  sort_unique(ids);
}

void apply_gameflow_queue(const Json& gameflow_session, ChampSelectSnapshot& snapshot) {
  const Json* game_data = member(gameflow_session, "gameData");
  const Json* queue = game_data ? member(*game_data, "queue") : nullptr;
  if (queue == nullptr) return;
  set_if(snapshot.queueId, *queue, "id");
  if (const std::string* mode = text(member(*queue, "gameMode"))) snapshot.gameMode = *mode;
}

void apply_champ_select_session(const Json& session, ChampSelectSnapshot& snapshot) {
  if (const Json* theirs = array_member(session, "theirTeam")) {
    snapshot.enemyPicks = enemy_picks(*theirs);
    sort_by_cell(snapshot.enemyPicks);
  }
  const auto session_cell = narrowed(member(session, "localPlayerCellId"));
  const std::int32_t local_cell = session_cell.value_or(snapshot.localCellId);
  const Json* mine = array_member(session, "myTeam");
  if (mine != nullptr) {
    snapshot.allyPicks = ally_picks(*mine, local_cell);
    sort_by_cell(snapshot.allyPicks);
  }
  auto bans = collect_champ_select_bans(session);
  snapshot.unavailableChampionIds = collect_unavailable_champions(session, local_cell, bans.all);
  snapshot.myTeamBans = std::move(bans.my_team);
  snapshot.theirTeamBans = std::move(bans.their_team);
  snapshot.bannedChampionIds = std::move(bans.all);

  auto pick = find_my_pick_action(session);
  snapshot.canHoverChampion = pick && !pick->completed;
  snapshot.pickLockedIn = pick && pick->completed;

  if (session_cell) snapshot.localCellId = *session_cell;
  if (mine == nullptr) return;

  for (const auto& m : *mine) {
    auto cell = narrowed(member(m, "cellId"));
    if (!cell || *cell != snapshot.localCellId) continue;
    set_if(snapshot.championId, m, "championId");
    set_if(snapshot.championPickIntent, m, "championPickIntent");
    if (const std::string* p = text(member(m, "assignedPosition"))) snapshot.assignedPosition = *p;
    set_if(snapshot.spell1Id, m, "spell1Id");
    set_if(snapshot.spell2Id, m, "spell2Id");
    break;
  }
  complete_pickable_champions(snapshot);
}

}  // namespace qm
