#pragma once
// Start-up: the order in which the program is put together. Both hosts (the
// desktop window and the stdio host) run these steps; only the shell differs.
#include "dispatch/app.hpp"

namespace qm {

// Settings, the process TLS profile, the analytics channel, the panic hook, in
// that order. A malformed setting ends the program here with its message.
void start_process_services();

// Registers the shared state objects in their fixed order.
void register_shared_state(App& app);

// Set-up, run once on the main thread before the page can send anything:
// the static-data cache directory and its version, the asset scope, the
// window's frame, the League client watcher.
void setup(App& app);

}  // namespace qm
