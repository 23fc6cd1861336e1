#pragma once
// Reading the League client's champion-select session, gameflow session and
// pickable-champion list into the snapshot. The client's JSON is read
// leniently (json/lenient.hpp); the bans, the unavailable champions and the
// pick action are the champion-select area's session rules, the same the
// hover checks. Nothing here fails, logs or keeps state.
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/champ_select/champ_select.hpp"
#include "commands/lcu_ws/snapshot.hpp"
#include "json/json.hpp"

namespace qm {

void apply_champ_select_session(const Json& session, ChampSelectSnapshot& snapshot);

// Picks in array order (the caller sorts by cell).
std::vector<ChampSelectPick> ally_picks(const Json& my_team, std::int32_t local_cell);
std::vector<ChampSelectPick> enemy_picks(const Json& their_team);

// Adds the own champion and intent to a present pickable list.
void complete_pickable_champions(ChampSelectSnapshot& snapshot);

void apply_gameflow_queue(const Json& gameflow_session, ChampSelectSnapshot& snapshot);

}  // namespace qm
