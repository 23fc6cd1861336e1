#pragma once
// Static game data: catalogue records, upstream records, their conversions
// and the typed image requests, the registration of the `dd_` commands and
// the cache's set-up step.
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

class App;
class CommandTable;

// The ten `dd_` commands.
void register_dragon_commands(CommandTable& table);

// Set-up's step for the static-data cache: creates its folder, prints the
// cached version line, lets the asset scheme serve the folder and registers
// the cache state. Ends the program on a failure (`fatal`).
void setup_dragon_cache(App& app);

}  // namespace qm
