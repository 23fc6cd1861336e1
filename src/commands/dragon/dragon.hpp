#pragma once
// Static game data: catalogue records, upstream records, their conversions
// and the typed image requests; the disk cache, the game version, the
// cache-first catalogue fetch and the `dd_` commands.
#include "commands/dragon/asset_request.hpp"
#include "commands/dragon/cache.hpp"
#include "commands/dragon/catalogue.hpp"
#include "commands/dragon/conversions.hpp"
#include "commands/dragon/records.hpp"
#include "commands/dragon/upstream.hpp"
#include "commands/dragon/version.hpp"
#include "lib/commands.hpp"

namespace qm {

// The ten `dd_` commands.
void register_dragon_commands(CommandTable& table);

}  // namespace qm
