// Kept apart from the mappings so that they build without the settings (the
// fuzz target links only the pure parts of this area).
#include "commands/dragon/asset_request.hpp"
#include "settings/settings.hpp"

namespace qm::dragon {

DragonOrigins dragon_origins() {
  const Settings& s = settings();
  return DragonOrigins{s.ddragon_base_url, s.cdragon_base_url};
}

}  // namespace qm::dragon
