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

// ---- the session rules ----
// The one reading of a champion-select session's bans and unavailable
// champions: the hover's check and the snapshot the page sees both use it,
// so they cannot disagree. Read leniently (json/lenient.hpp).

struct ChampSelectBans {
  std::vector<std::int32_t> my_team;
  std::vector<std::int32_t> their_team;
  std::vector<std::int32_t> all;  // both teams' and every completed ban action's
};

// The declared ban lists and the completed ban actions, each team's and all
// of them; ascending, no repeats.
ChampSelectBans collect_champ_select_bans(const Json& session);

// Ids from 1 to 2^31-1, ascending, no repeats; absent when `value` is not an array.
std::optional<std::vector<std::int32_t>> parse_champion_id_list(const Json& value);

// Other players' champions (unless duplicate picks are allowed) and `banned`;
// ascending, no repeats, all above 0.
std::vector<std::int32_t> collect_unavailable_champions(const Json& session, std::int32_t local_cell,
                                                        const std::vector<std::int32_t>& banned);

// The champions the local player cannot take in `session`: picked by another
// player (unless duplicate picks are allowed) or banned.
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
