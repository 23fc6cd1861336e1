// Reading the League client's champion-select session: the pick action, the
// bans and the unavailable champions. Untyped JSON read leniently, so a
// member that is missing or of another kind only counts as absent.
#include <algorithm>
#include <limits>

#include "commands/champ_select/champ_select.hpp"
#include "json/lenient.hpp"

namespace qm {
namespace {

using lenient::array_member;
using lenient::boolean;
using lenient::integer;
using lenient::is_true;
using lenient::member;
using lenient::narrowed;
using lenient::text;

void sort_unique(std::vector<std::int32_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool text_is(const Json& object, std::string_view name, std::string_view expected) {
  const std::string* t = text(member(object, name));
  return t != nullptr && *t == expected;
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

}  // namespace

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
    if (!text_is(action, "type", "ban")) return;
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
  std::erase_if(ids, [](std::int32_t id) { return id <= 0; });
  sort_unique(ids);
  return ids;
}

std::vector<std::int32_t> unavailable_champion_ids(const Json& session, std::int32_t local_cell) {
  return collect_unavailable_champions(session, local_cell, collect_champ_select_bans(session).all);
}

std::optional<PickAction> find_my_pick_action(const Json& session) {
  if (is_true(member(session, "isSpectating"))) return std::nullopt;
  auto local = integer(member(session, "localPlayerCellId"));
  if (!local || *local < 0) return std::nullopt;
  const Json* team = array_member(session, "myTeam");
  if (!team || std::none_of(team->begin(), team->end(),
                            [&](const Json& m) { return integer(member(m, "cellId")) == local; })) {
    return std::nullopt;
  }
  if (!array_member(session, "actions")) return std::nullopt;

  std::optional<PickAction> completed;
  std::optional<PickAction> candidate;
  for_each_action(session, [&](const Json& action) {
    if (completed) return;
    if (integer(member(action, "actorCellId")) != local || !text_is(action, "type", "pick")) return;
    auto id = integer(member(action, "id"));
    auto done = boolean(member(action, "completed"));
    if (!id || *id < 0 || !done) return;
    if (*done) {
      completed = PickAction{*id, true};
    } else if (!candidate || is_true(member(action, "isInProgress"))) {
      candidate = PickAction{*id, false};
    }
  });
  return completed ? completed : candidate;
}

}  // namespace qm
