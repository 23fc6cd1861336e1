#pragma once
// Reading the League client's champion-select session, gameflow session and
// pickable-champion list into the snapshot. The client's JSON is read
// leniently: a member that is missing, null or of another type counts as
// absent and only skips the step that needs it. Nothing here fails, logs or
// keeps state.
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/lcu_ws/snapshot.hpp"
#include "json/json.hpp"

namespace qm {

struct ChampSelectBans {
  std::vector<std::int32_t> my_team;
  std::vector<std::int32_t> their_team;
  std::vector<std::int32_t> all;
};

void apply_champ_select_session(const Json& session, ChampSelectSnapshot& snapshot);

// Picks in array order (the caller sorts by cell).
std::vector<ChampSelectPick> ally_picks(const Json& my_team, std::int32_t local_cell);
std::vector<ChampSelectPick> enemy_picks(const Json& their_team);

ChampSelectBans collect_champ_select_bans(const Json& session);

// Ids from 1 to 2^31-1, ascending, no repeats; absent when `value` is not an array.
std::optional<std::vector<std::int32_t>> parse_champion_id_list(const Json& value);

// Adds the own champion and intent to a present pickable list.
void complete_pickable_champions(ChampSelectSnapshot& snapshot);

void apply_gameflow_queue(const Json& gameflow_session, ChampSelectSnapshot& snapshot);

// Other players' champions (unless duplicate picks are allowed) and `banned`.
// The hover's check (`unavailable_champion_ids`) and the pick-action rules
// (`find_my_pick_action`) live with the champion-select commands.
std::vector<std::int32_t> collect_unavailable_champions(const Json& session, std::int32_t local_cell,
                                                        const std::vector<std::int32_t>& banned);

// The lenient member readers the routines above share.
namespace lenient {

// The member, or nullptr when `object` is not an object or lacks it.
const Json* member(const Json& object, std::string_view name);
// A number written without fraction or exponent that fits 64 signed bits.
std::optional<std::int64_t> integer(const Json* value);
// The low 32 bits as a two's-complement value.
inline std::int32_t narrow(std::int64_t v) { return static_cast<std::int32_t>(v); }
std::optional<std::int32_t> narrowed(const Json* value);
bool is_true(const Json* value);
std::optional<bool> boolean(const Json* value);
const std::string* text(const Json* value);

}  // namespace lenient
}  // namespace qm
