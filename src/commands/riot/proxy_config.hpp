#pragma once
#include <string>

namespace qm {

// The Riot-API relay: its origin (no trailing slash) and its access key.
// Read-only after start-up; neither value ever reaches a log or the page.
struct ProxyConfig {
  std::string base_url;
  std::string api_key;
};

}  // namespace qm
