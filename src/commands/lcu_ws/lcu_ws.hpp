#pragma once
// The League client WebSocket area: the champion-select snapshot and its
// shared state, the session reader, the event-stream task the watcher runs,
// and the command that reads the snapshot.
#include "commands/lcu/lcu.hpp"
#include "commands/lcu_ws/session_reader.hpp"
#include "commands/lcu_ws/snapshot.hpp"
#include "dispatch/commands.hpp"
#include "runtime/runtime.hpp"

namespace qm {

// The event stream of one League client: sessions back to back, with the
// credentials it was started with, publishing into the generation of the
// champion-select state it was started in. Ends only when aborted.
rt::Task<void> lcu_ws_task(App& app, LcuCredentials credentials, ChampSelectGeneration generation);

// Spawns `lcu_ws_task` for the current generation; the handle aborts it.
rt::TaskHandle start_lcu_ws_task(App& app, const LcuCredentials& credentials);

// What the watcher calls: the task's start, and the reset with its idle
// snapshot for the page both when the client goes away and when it restarts.
WatcherHooks lcu_ws_watcher_hooks();

// `lcu_get_champ_select_snapshot`.
void register_lcu_ws_commands(CommandTable& table);

}  // namespace qm
