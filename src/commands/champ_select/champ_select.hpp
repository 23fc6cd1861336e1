#pragma once
// Champion-select actions written into the League client on the player's
// behalf: hovering a champion (never locking it in) and setting the two
// summoner spells.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "commands/lcu/lcu.hpp"
#include "json/json.hpp"
#include "runtime/runtime.hpp"

namespace qm {

class CommandTable;

// The local player's pick action in a champion-select session.
struct PickAction {
  std::int64_t id = 0;  // 0 or more
  bool completed = false;

  bool operator==(const PickAction&) const = default;
};

// The first completed pick action of the local player; else the first open
// one, replaced by a later open one only when that one is in progress.
// Nothing for a spectator or a session that does not name the player.
std::optional<PickAction> find_my_pick_action(const Json& session);

// The champions the local player cannot take in `session`: picked by another
// player (unless duplicate picks are allowed) or banned; ascending, no
// repeats, all above 0.
std::vector<std::int32_t> unavailable_champion_ids(const Json& session, std::int32_t local_cell);

struct HoverRequest {
  std::string path;  // "/lol-champ-select/v1/session/actions/{id}"
  Json body;         // {"championId": id, "completed": false}
};

// The checks of a hover, in order, and the request that passes them.
Result<HoverRequest> build_hover_request(const Json& session, std::int32_t champion_id);

rt::Task<Result<Json>> lcu_hover_champion(std::shared_ptr<LcuState> state, std::int32_t champion_id);
rt::Task<Result<Json>> lcu_set_my_spells(std::shared_ptr<LcuState> state, std::int32_t spell1_id,
                                         std::int32_t spell2_id);

// `lcu_hover_champion` and `lcu_set_my_spells`.
void register_champ_select_commands(CommandTable& table);

}  // namespace qm
