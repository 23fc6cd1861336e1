#pragma once
// Static game data: catalogue records, upstream records, their conversions
// and the typed image requests, and the registration of the `dd_` commands.
//
// The disk cache, the game version and the cache-first catalogue fetch have
// their own headers (cache.hpp, version.hpp, catalogue.hpp,
// asset_download.hpp): this one stays free of the run time and the network,
// so that the fuzz target builds the pure parts alone.
#include "commands/dragon/asset_request.hpp"
#include "commands/dragon/conversions.hpp"
#include "commands/dragon/records.hpp"
#include "commands/dragon/upstream.hpp"

namespace qm {

class CommandTable;

// The ten `dd_` commands.
void register_dragon_commands(CommandTable& table);

}  // namespace qm
