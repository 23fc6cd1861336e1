#pragma once
// The League client WebSocket area: the champion-select snapshot and its
// shared state, the session reader, the event-stream task the watcher runs,
// and the command that reads the snapshot.
#include "commands/lcu_ws/session_reader.hpp"
#include "commands/lcu_ws/snapshot.hpp"
#include "lib/commands.hpp"

namespace qm {

// `lcu_get_champ_select_snapshot`.
void register_lcu_ws_commands(CommandTable& table);

}  // namespace qm
