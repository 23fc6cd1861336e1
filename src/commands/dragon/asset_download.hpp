#pragma once
// Images for the page: the path of the requested image in the cache,
// downloaded and written whole on the first request.
#include <string>

#include "base/result.hpp"
#include "commands/dragon/asset_request.hpp"
#include "commands/dragon/cache.hpp"
#include "runtime/runtime.hpp"

namespace qm::dragon {

// The cached file's path as text. A cached image is a non-empty regular file;
// anything else is downloaded (at most 32 MiB; an empty body is an error).
rt::Task<Result<std::string>> get_asset(DragonCacheState& state, AssetRequest request);

}  // namespace qm::dragon
