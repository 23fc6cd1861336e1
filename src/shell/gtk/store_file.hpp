#pragma once
// The key-value store's files: which names are allowed, how one is read, and
// how one is written so that a crash leaves the old or the new file whole.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/json.hpp"

namespace qm::desktop {

// A bare file name: [A-Za-z0-9._-]+ ending in ".json", no folder part.
bool valid_store_name(std::string_view name);

struct StoreFileRead {
  enum class Kind { missing, loaded, moved_aside };
  Kind kind = Kind::missing;
  Json data = Json::object();       // the object read, when loaded
  std::filesystem::path moved_to;   // when moved aside
};

// Reads `path`. A file that is not one JSON object is renamed to
// "<name>.corrupt-<unix time>" and the store starts empty; a file that
// cannot be read at all is an error (it is left alone).
Result<StoreFileRead> read_store_file(const std::filesystem::path& path);

// Writes `text` to a temporary file beside `path` (mode 0600), flushes it to
// disk, renames it over `path` and flushes the folder.
Status write_store_file(const std::filesystem::path& path, std::string_view text);

// Removes temporary files a crash left behind for `path`.
void remove_stale_temporaries(const std::filesystem::path& path);

}  // namespace qm::desktop
