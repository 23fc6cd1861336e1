// The statistics relay client: query strings, the authenticated GET and the
// reading of the relay's answer.
#include <mutex>
#include <utility>

#include "base/url.hpp"
#include "commands/lolalytics_scraper/lolalytics.hpp"
#include "settings/settings.hpp"
#include "telemetry/reports.hpp"

namespace qm {
namespace {

// An error answer's body is quoted up to this many characters.
constexpr std::size_t error_body_chars = 200;
// Relay clients kept for distinct client settings; the program has one, tests
// a few. A client dropped here only loses its idle connections.
constexpr std::size_t max_relay_clients = 8;

constexpr std::string_view key_marker = "<redacted>";

bool same_settings(const net::ClientOptions& a, const net::ClientOptions& b) {
  return a.trust == b.trust && a.pinned_ca_pem == b.pinned_ca_pem && a.extra_ca_pem == b.extra_ca_pem &&
         a.use_proxy_from_environment == b.use_proxy_from_environment && a.connect_timeout == b.connect_timeout &&
         a.stall_timeout == b.stall_timeout && a.total_timeout == b.total_timeout;
}

// A client with the settings of `http` that follows redirects only within
// the origin it asked. The shared client follows any https redirect, which
// would carry the key's header to whatever host a relay (or anyone able to
// answer in its place) names. One such client is kept per set of settings, so
// its connections are reused from call to call. The time-outs are the shared
// client's (by default a connect gives up after 10 s and a relay that sends
// nothing for 30 s is dropped); no bound is put on a slow but moving answer.
net::HttpClient relay_client_for(const net::HttpClient& http) {
  const net::ClientOptions& options = http.options();
  if (options.redirects != net::Redirects::follow_https) return http;

  static std::mutex mutex;
  // Never destroyed: a static destructor must not tear a pool away from the
  // curl thread at exit.
  static auto* clients = new std::vector<net::HttpClient>();
  std::lock_guard lock(mutex);
  for (const auto& c : *clients) {
    if (same_settings(c.options(), options)) return c;
  }
  net::ClientOptions relay = options;
  relay.redirects = net::Redirects::same_origin_only;
  if (clients->size() >= max_relay_clients) clients->erase(clients->begin());
  clients->emplace_back(std::move(relay));
  return clients->back();
}

// The first `n` characters of UTF-8 text (never cut inside a sequence).
std::string_view first_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < n; ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    i += std::min(len, text.size() - i);
  }
  return text.substr(0, i);
}

// A relay that echoes the key in an error body must not carry it into the
// page's error text or a report.
std::string without_key(std::string text, std::string_view key) {
  if (key.empty()) return text;
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + key_marker.size())) {
    text.replace(at, key.size(), key_marker);
  }
  return text;
}

Result<Json> read_answer(const Result<net::Response>& sent, std::string_view path, std::string_view key) {
  if (!sent) return err(sent.error());
  const net::Response& response = *sent;
  // The body is read to its end before the status counts: a cut answer is a
  // transport failure, whatever its status said.
  if (response.body_error) return err(*response.body_error);
  std::string text = response.text();
  if (response.status < 200 || response.status > 299) {
    std::string message = "Quillmere API ";
    message += path;
    message += " \u2192 ";
    message += std::to_string(response.status);
    message += ": ";
    // The key goes before the cut: a key that the cut splits would no longer
    // be found whole afterwards, and its first part would stay in the text.
    message += first_chars(without_key(std::move(text), key), error_body_chars);
    return err(std::move(message));
  }
  // Member order is kept and the depth is bounded: nesting beyond the limit
  // is a decode error, not a stack overflow.
  auto value = json::parse(text);
  if (!value) return err("decode: " + value.error());
  return std::move(value).value();
}

}  // namespace

std::string format_query_pair(const QueryPair& pair) {
  if (!pair.value) return {};
  std::string out(pair.key);
  out += '=';
  out += encode_url_component(*pair.value);
  return out;
}

std::string build_query_string(const std::vector<QueryPair>& pairs) {
  std::string out;
  for (const auto& pair : pairs) {
    if (!pair.value) continue;
    out += out.empty() ? '?' : '&';
    out += format_query_pair(pair);
  }
  return out;
}

rt::Task<Result<Json>> stats_get(net::HttpClient http, std::string base_url, std::string api_key, std::string scope,
                                 std::string path) {
  // Not a failure of the relay but of the installation: nothing is sent, and
  // the same text every call would only fill the reports.
  if (base_url.empty() || api_key.empty()) co_return err(std::string(stats_not_configured));

  net::HttpClient relay = relay_client_for(http);
  net::Headers headers;
  headers.emplace_back("X-API-Key", api_key);
  net::Request request("GET", base_url + path, std::move(headers));
  Result<net::Response> sent = co_await relay.send(std::move(request));

  Result<Json> answer = read_answer(sent, path, api_key);
  if (answer) co_return std::move(answer);
  std::string text = without_key(std::move(answer).take_error().message, api_key);
  report_error(scope, text);
  co_return err(std::move(text));
}

rt::Task<Result<Json>> stats_get(net::HttpClient http, std::string api_key, std::string scope, std::string path) {
  std::string base_url = settings().stats_relay_base_url;
  co_return co_await stats_get(std::move(http), std::move(base_url), std::move(api_key), std::move(scope),
                               std::move(path));
}

}  // namespace qm
