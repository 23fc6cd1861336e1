#pragma once
// The static-data commands of the page (the `dd_` names).
#include "lib/commands.hpp"

namespace qm {

void register_dragon_commands(CommandTable& table);

}  // namespace qm
