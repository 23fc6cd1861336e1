// Reading the League client's champion-select session for the hover: untyped
// JSON read leniently, so a member that is missing or of another kind only
// counts as absent.
#include <algorithm>
#include <limits>

#include "commands/champ_select/champ_select.hpp"

namespace qm {
namespace {

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A number written without fraction or exponent that fits 64 signed bits.
std::optional<std::int64_t> integer_member(const Json& object, const char* key) {
  const Json* v = member(object, key);
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return std::nullopt;
}

// The low 32 bits as a two's-complement value.
std::int32_t narrow(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

std::optional<std::int32_t> narrow_member(const Json& object, const char* key) {
  auto v = integer_member(object, key);
  if (!v) return std::nullopt;
  return narrow(*v);
}

std::optional<bool> bool_member(const Json& object, const char* key) {
  const Json* v = member(object, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

bool is_true(const Json& object, const char* key) { return bool_member(object, key).value_or(false); }

bool text_is(const Json& object, const char* key, std::string_view expected) {
  const Json* v = member(object, key);
  return v && v->is_string() && v->get_ref<const std::string&>() == expected;
}

const Json* array_member(const Json& object, const char* key) {
  const Json* v = member(object, key);
  return v && v->is_array() ? v : nullptr;
}

void sort_unique(std::vector<std::int32_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Elements that are integers from 1 to 2^31 - 1, without narrowing.
void append_champion_ids(const Json* list, std::vector<std::int32_t>& out) {
  if (!list || !list->is_array()) return;
  for (const auto& el : *list) {
    std::optional<std::int64_t> v;
    if (el.is_number_unsigned()) {
      auto u = el.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) v = static_cast<std::int64_t>(u);
    } else if (el.is_number_integer()) {
      v = el.get<std::int64_t>();
    }
    if (v && *v >= 1 && *v <= std::numeric_limits<std::int32_t>::max()) out.push_back(static_cast<std::int32_t>(*v));
  }
}

template <class F>
void for_each_action(const Json& session, F&& f) {
  const Json* groups = array_member(session, "actions");
  if (!groups) return;
  for (const auto& group : *groups) {
    if (!group.is_array()) continue;
    for (const auto& action : group) f(action);
  }
}

// Every ban: completed ban actions and both teams' ban lists.
std::vector<std::int32_t> all_bans(const Json& session) {
  std::vector<std::int32_t> bans;
  bans.reserve(10);
  for_each_action(session, [&](const Json& action) {
    if (!text_is(action, "type", "ban") || !is_true(action, "completed")) return;
    auto champion = narrow_member(action, "championId");
    if (champion && *champion > 0) bans.push_back(*champion);
  });
  if (const Json* lists = member(session, "bans")) {
    append_champion_ids(member(*lists, "myTeamBans"), bans);
    append_champion_ids(member(*lists, "theirTeamBans"), bans);
  }
  sort_unique(bans);
  return bans;
}

}  // namespace

std::optional<PickAction> find_my_pick_action(const Json& session) {
  if (is_true(session, "isSpectating")) return std::nullopt;
  auto local = integer_member(session, "localPlayerCellId");
  if (!local || *local < 0) return std::nullopt;
  const Json* team = array_member(session, "myTeam");
  if (!team ||
      std::none_of(team->begin(), team->end(), [&](const Json& m) { return integer_member(m, "cellId") == local; })) {
    return std::nullopt;
  }
  if (!array_member(session, "actions")) return std::nullopt;

  std::optional<PickAction> completed;
  std::optional<PickAction> candidate;
  for_each_action(session, [&](const Json& action) {
    if (completed) return;
    if (integer_member(action, "actorCellId") != local || !text_is(action, "type", "pick")) return;
    auto id = integer_member(action, "id");
    auto done = bool_member(action, "completed");
    if (!id || *id < 0 || !done) return;
    if (*done) {
      completed = PickAction{*id, true};
    } else if (!candidate || is_true(action, "isInProgress")) {
      candidate = PickAction{*id, false};
    }
  });
  return completed ? completed : candidate;
}

std::vector<std::int32_t> unavailable_champion_ids(const Json& session, std::int32_t local_cell) {
  std::vector<std::int32_t> out;
  out.reserve(20);
  if (!is_true(session, "allowDuplicatePicks")) {
    for (const char* side : {"myTeam", "theirTeam"}) {
      const Json* team = array_member(session, side);
      if (!team) continue;
      const bool own = side == std::string_view("myTeam");
      for (const auto& m : *team) {
        if (own && narrow_member(m, "cellId") == local_cell) continue;
        if (auto champion = narrow_member(m, "championId")) out.push_back(*champion);
      }
    }
  }
  auto bans = all_bans(session);
  out.insert(out.end(), bans.begin(), bans.end());
  std::erase_if(out, [](std::int32_t id) { return id <= 0; });
  sort_unique(out);
  return out;
}

}  // namespace qm
