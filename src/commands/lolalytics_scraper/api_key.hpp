#pragma once
#include <string>

namespace qm {

// The statistics relay's access key; a copy of its own, read-only after start-up.
struct QuillmereApiKey {
  std::string key;
};

// The statistics relay's address (`stats_relay_base_url`), read-only after start-up.
struct StatsRelayAddress {
  std::string base_url;
};

}  // namespace qm
