#pragma once
#include <string>

namespace qm {

// The statistics relay's access key; a copy of its own, read-only after start-up.
struct QuillmereApiKey {
  std::string key;
};

}  // namespace qm
