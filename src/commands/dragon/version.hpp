#pragma once
// The game version: Data Dragon's newest listed version, kept in memory for
// an hour, recorded in "version.txt"; a change empties the versioned cache.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/dragon/cache.hpp"
#include "json/json.hpp"
#include "net/http.hpp"
#include "runtime/runtime.hpp"

namespace qm::dragon {

// A version is fresh while at most this many whole seconds have passed.
inline constexpr std::chrono::seconds version_fresh_for{3599};

// No static-data download is accepted beyond this size.
inline constexpr std::size_t max_download_bytes = std::size_t{32} << 20;

// Whether the whole body arrived within the size limit; the error is the
// HTTP client's text for a broken body, or "response body too large".
Status body_complete(const net::Response& response);

// Digits separated by single dots ("15.12.1"); anything else is refused
// before it is put into an address or stored.
bool looks_like_version(std::string_view text);

// The first entry of "/api/versions.json" at the Data Dragon origin.
// Errors: "Failed to fetch DDragon versions: {}", "Failed to parse DDragon
// versions: {}", "DDragon versions list was empty".
rt::Task<Result<std::string>> fetch_ddragon_versions(net::HttpClient client, std::string ddragon_origin);

// The version to work against, with the cache generation its files belong to.
rt::Task<Result<VersionLease>> resolve_version(DragonCacheState& state);

// The version text; the first step of every static-data command.
rt::Task<Result<std::string>> current_ddragon_version(DragonCacheState& state);

// The maintenance operations under the refresh lock: true when the version
// changed (the cache was switched over), and the clear.
rt::Task<Result<bool>> check_for_update(DragonCacheState& state);
rt::Task<Status> clear_cache(DragonCacheState& state);

}  // namespace qm::dragon
