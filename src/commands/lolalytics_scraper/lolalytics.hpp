#pragma once
// Champion statistics: the one client of the maker's statistics relay and the
// seven `lolalytics_` commands built on it.
//
// Every exchange is one authenticated GET of a path under the relay's base
// address; the relay's JSON goes back to the page as it came. The key travels
// only in the "X-API-Key" header of requests to the relay's own origin: it is
// never put into a URL, an error text, a report or a log line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "commands/lolalytics_scraper/api_key.hpp"
#include "commands/lolalytics_scraper/requests.hpp"
#include "json/json.hpp"
#include "net/http.hpp"
#include "runtime/runtime.hpp"

namespace qm {

class CommandTable;

// One pair of a query string: a fixed key of the calling command and a value
// from the page; an absent value leaves the pair out.
struct QueryPair {
  std::string_view key;
  std::optional<std::string> value;
};

// "key=encoded value", or nothing when the value is absent.
std::string format_query_pair(const QueryPair& pair);

// "" when no pair is present, else "?" and the present pairs joined by "&",
// in the order given.
std::string build_query_string(const std::vector<QueryPair>& pairs);

// The answer of every statistics command while the relay's address or key is
// missing from the settings; nothing is sent then.
inline constexpr std::string_view stats_not_configured =
    "The statistics service is not configured (set stats_relay_base_url and relay_api_key).";

// GET base_url + path with the key in "X-API-Key". `path` begins with "/" and
// is complete: segments encoded, query string appended; it is sent as is.
// Gives the relay's JSON value unchanged, or an error text that has already
// been reported under `scope` (the calling command's name).
//
// `http` supplies the trust, time-outs and proxy use; the request itself goes
// through a client of the same settings that never follows a redirect to
// another origin, so the key cannot leave for another host.
rt::Task<Result<Json>> stats_get(net::HttpClient http, std::string base_url, std::string api_key, std::string scope,
                                 std::string path);

// Adds the seven statistics commands.
void register_lolalytics_commands(CommandTable& table);

}  // namespace qm
