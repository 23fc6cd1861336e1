#include "commands/lcu_ws/session_reader.hpp"

#include <algorithm>
#include <limits>

#include "commands/champ_select/champ_select.hpp"

namespace qm {

namespace lenient {

const Json* member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::int64_t> integer(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) {
    auto v = value->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::int32_t> narrowed(const Json* value) {
  auto v = integer(value);
  if (!v) return std::nullopt;
  return narrow(*v);
}

bool is_true(const Json* value) { return value != nullptr && value->is_boolean() && value->get<bool>(); }

std::optional<bool> boolean(const Json* value) {
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

const std::string* text(const Json* value) {
  if (value == nullptr || !value->is_string()) return nullptr;
  return &value->get_ref<const std::string&>();
}

}  // namespace lenient

namespace {

using lenient::boolean;
using lenient::integer;
using lenient::is_true;
using lenient::member;
using lenient::narrowed;
using lenient::text;

const Json* array_member(const Json& object, std::string_view name) {
  const Json* v = member(object, name);
  return v != nullptr && v->is_array() ? v : nullptr;
}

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

// Whether a member of `team` (an array or nullptr) sits in `cell`, compared narrowed.
bool team_has_cell(const Json* team, std::int32_t cell) {
  if (team == nullptr) return false;
  for (const auto& m : *team) {
    auto c = narrowed(member(m, "cellId"));
    if (c && *c == cell) return true;
  }
  return false;
}

// Calls `f` on every action of the session's action groups, in order.
template <class F>
void for_each_action(const Json& session, F f) {
  const Json* groups = array_member(session, "actions");
  if (groups == nullptr) return;
  for (const auto& group : *groups) {
    if (!group.is_array()) continue;
    for (const auto& action : group) f(action);
  }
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

std::optional<std::vector<std::int32_t>> parse_champion_id_list(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::int32_t> ids;
  ids.reserve(value.size());
  for (const auto& el : value) {
    auto v = integer(&el);
    if (v && *v >= 1 && *v <= std::numeric_limits<std::int32_t>::max()) ids.push_back(static_cast<std::int32_t>(*v));
  }
  sort_unique(ids);
  return ids;
}

ChampSelectBans collect_champ_select_bans(const Json& session) {
  ChampSelectBans bans;
  if (const Json* declared = member(session, "bans")) {
    if (const Json* mine = member(*declared, "myTeamBans")) {
      bans.my_team = parse_champion_id_list(*mine).value_or(std::vector<std::int32_t>{});
    }
    if (const Json* theirs = member(*declared, "theirTeamBans")) {
      bans.their_team = parse_champion_id_list(*theirs).value_or(std::vector<std::int32_t>{});
    }
  }
  bans.all.reserve(10);
  const Json* my_team = array_member(session, "myTeam");
  const Json* their_team = array_member(session, "theirTeam");
  for_each_action(session, [&](const Json& action) {
    const std::string* type = text(member(action, "type"));
    if (type == nullptr || *type != "ban") return;
    if (!is_true(member(action, "completed"))) return;
    auto champion = narrowed(member(action, "championId"));
    if (!champion || *champion <= 0) return;
    bans.all.push_back(*champion);
    if (auto ally = boolean(member(action, "isAllyAction"))) {
      (*ally ? bans.my_team : bans.their_team).push_back(*champion);
      return;
    }
    auto actor = narrowed(member(action, "actorCellId"));
    if (!actor) return;
    if (team_has_cell(my_team, *actor)) {
      bans.my_team.push_back(*champion);
    } else if (team_has_cell(their_team, *actor)) {
      bans.their_team.push_back(*champion);
    }
  });
  bans.all.insert(bans.all.end(), bans.my_team.begin(), bans.my_team.end());
  bans.all.insert(bans.all.end(), bans.their_team.begin(), bans.their_team.end());
  sort_unique(bans.my_team);
  sort_unique(bans.their_team);
  sort_unique(bans.all);
  return bans;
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

std::vector<std::int32_t> collect_unavailable_champions(const Json& session, std::int32_t local_cell,
                                                        const std::vector<std::int32_t>& banned) {
  std::vector<std::int32_t> ids;
  ids.reserve(20);
  if (!is_true(member(session, "allowDuplicatePicks"))) {
    if (const Json* mine = array_member(session, "myTeam")) {
      for (const auto& m : *mine) {
        auto cell = narrowed(member(m, "cellId"));
        if (cell && *cell == local_cell) continue;
        if (auto champion = narrowed(member(m, "championId"))) ids.push_back(*champion);
      }
    }
    if (const Json* theirs = array_member(session, "theirTeam")) {
      for (const auto& m : *theirs) {
        if (auto champion = narrowed(member(m, "championId"))) ids.push_back(*champion);
      }
    }
  }
  ids.insert(ids.end(), banned.begin(), banned.end());
  ids.erase(std::remove_if(ids.begin(), ids.end(), [](std::int32_t id) { return id <= 0; }), ids.end());
  sort_unique(ids);
  return ids;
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
