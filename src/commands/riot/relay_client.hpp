#pragma once
// The client side of the maker's Riot-API relay: one authorised GET per call,
// every outcome turned into the body or an error text, and the rules by which
// page input becomes a path segment.
//
// Nothing here keeps state, retries, logs or reports; the commands decide
// what to report. The key travels only in the Authorization header, and no
// error text built here ever holds it or the relay's address.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/riot/proxy_config.hpp"
#include "commands/riot/records.hpp"
#include "net/http.hpp"
#include "runtime/runtime.hpp"

namespace qm::riot {

// The authorised GET of `path` (which begins with "/v1/" and is already
// encoded) at `proxy.base_url`. The body of a 2xx answer, else the text for
// the status: "proxy auth failed (check PROXY_API_KEY)", "not found",
// "rate limited — try again shortly", "proxy upstream error (N): BODY",
// "proxy error (N): BODY"; or the HTTP client's own message. A 404 is of the
// kind `not_found`, which the callers decide by. Sends nothing and answers
// `player_service_not_configured` while the relay is not set.
rt::Task<Result<std::string>> proxy_get(const ProxyConfig& proxy, const net::HttpClient& http, std::string path);

// `proxy_get`, then the body decoded as exactly one T ("decode: {}").
template <class T>
rt::Task<Result<T>> proxy_get_json(const ProxyConfig& proxy, const net::HttpClient& http, std::string path) {
  auto body = co_await proxy_get(proxy, http, std::move(path));
  if (!body) co_return std::move(body).take_error();
  auto value = read_reply<T>(*body);
  if (!value) co_return err("decode: " + value.error());
  co_return std::move(value).value();
}

// The account by Riot ID; a 404 becomes "Player {gameName}#{tagLine} not
// found" with the names as given.
rt::Task<Result<RiotAccount>> find_riot_account(const ProxyConfig& proxy, const net::HttpClient& http,
                                                std::string game_name, std::string tag_line);

// The region as the relay routes by it: the full Unicode upper-case mapping
// of the root locale (so "i" is "I" whatever the user's locale), not encoded.
std::string region_upper(std::string_view region);
// ... and as a path segment: upper-cased, then percent-encoded.
std::string region_segment(std::string_view region);

// True when the nine bytes "not found" occur in `text` (case-sensitive).
bool str_contains_not_found(std::string_view text);

// Why an encoded segment cannot stand in a path (empty, "." or "..": the
// segment would vanish or climb, and the request would mean another
// resource), or nothing when it can.
std::optional<std::string> segment_problem(std::string_view encoded);

// The text that goes to analytics for a relay failure: the relay's body is
// cut from "proxy error (N): BODY" and "proxy upstream error (N): BODY",
// since a body can carry a player's id. Every other text is kept.
std::string relay_report_text(std::string_view error);

}  // namespace qm::riot
