#pragma once
#include <string>

namespace qm {

// The Riot-API relay: its origin (no trailing slash) and its access key.
// Read-only after start-up; neither value ever reaches a log or the page.
// Both come from the settings and are empty by default: the maker's relay is
// not ours, so without them the player-data commands send nothing at all.
struct ProxyConfig {
  std::string base_url;
  std::string api_key;

  bool configured() const { return !base_url.empty() && !api_key.empty(); }
};

// The answer of every relay command while `configured()` is false.
inline constexpr const char* player_service_not_configured =
    "The player service is not configured (set riot_relay_base_url and relay_api_key).";

}  // namespace qm
