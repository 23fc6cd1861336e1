// The one list of command areas. An area's commands join the table when
// their bodies exist; a name that is not here is declined like any unknown one.
#include "app/command_table.hpp"

#include "commands/champ_select/champ_select.hpp"
#include "commands/dragon/dragon.hpp"
#include "commands/lcu/lcu.hpp"
#include "commands/lcu_ws/lcu_ws.hpp"
#include "commands/lolalytics_scraper/lolalytics.hpp"
#include "commands/perks/perks.hpp"
#include "commands/riot/riot.hpp"
#include "telemetry/telemetry.hpp"

namespace qm {

const CommandTable& command_table() {
  static const CommandTable* table = [] {
    auto* t = new CommandTable();
    register_shell_commands(*t);
    register_lcu_commands(*t);
    register_champ_select_commands(*t);
    register_lcu_ws_commands(*t);
    register_perks_commands(*t);
    register_lolalytics_commands(*t);
    register_riot_commands(*t);
    register_dragon_commands(*t);
    return t;
  }();
  return *table;
}

bool invoke_handler(App& app, Invocation inv) { return invoke_handler(app, command_table(), std::move(inv)); }

}  // namespace qm
