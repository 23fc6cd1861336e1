#pragma once
// The one place that knows every command area: the table of all commands and
// the hosts' way into it.
#include "dispatch/commands.hpp"

namespace qm {

// The table of every command whose body exists, built on first use.
const CommandTable& command_table();

// Takes one invocation; false when the name is not a command (the shell
// then answers `command_not_found`).
bool invoke_handler(App& app, Invocation invocation);

}  // namespace qm
