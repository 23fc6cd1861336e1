#pragma once
// The client side of a relay that is reached with a secret key (the Riot-API
// relay and the statistics relay): the client that may carry the key, and the
// redaction that keeps the key out of every text built from an answer.
// Written once, for both relays.
#include <string>
#include <string_view>

#include "net/http.hpp"

namespace qm::net {

// What stands where a key was.
inline constexpr std::string_view key_marker = "<redacted>";

// A client with the settings of `shared` (trust, proxy use, time-outs) that
// follows redirects only within the origin it asked. The shared client
// follows any https redirect, which would carry the key's header to whatever
// host a relay (or anyone able to answer in its place) names. A client that
// already follows no redirect to another origin is its own keyed client.
//
// One keyed client is kept per set of settings, so its connections are reused
// from call to call and by every copy of the shared client; the program has
// one, tests a few, and the oldest is dropped beyond eight (it only loses its
// idle connections). Kept for the life of the process: the process ends with
// _Exit while transfers may still run.
HttpClient keyed_client(const HttpClient& shared);

// `text` with every occurrence of `key` replaced by `key_marker`; unchanged
// when the key is empty. A relay that echoes the key in an error body must
// not carry it into the page's text, a report or a screenshot.
std::string without_key(std::string text, std::string_view key);

}  // namespace qm::net
