#include "commands/lcu_ws/lcu_ws.hpp"

namespace qm {

void register_lcu_ws_commands(CommandTable& table) {
  table.add_sync("lcu_get_champ_select_snapshot", [](Args& a) -> Json {
    auto state = a.state<ChampSelectState>("state");
    return champ_select_snapshot_json(get_champ_select_snapshot(*state));
  });
}

}  // namespace qm
