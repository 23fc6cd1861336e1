// The statistics relay client: query strings, the authenticated GET and the
// reading of the relay's answer.
#include <utility>

#include "base/url.hpp"
#include "base/utf8.hpp"
#include "commands/lolalytics_scraper/lolalytics.hpp"
#include "net/keyed.hpp"
#include "telemetry/reports.hpp"

namespace qm {
namespace {

// An error answer's body is quoted up to this many characters.
constexpr std::size_t error_body_chars = 200;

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
    message += first_utf8_chars(net::without_key(std::move(text), key), error_body_chars);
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

  net::HttpClient relay = net::keyed_client(http);
  net::Headers headers;
  headers.emplace_back("X-API-Key", api_key);
  net::Request request("GET", base_url + path, std::move(headers));
  Result<net::Response> sent = co_await relay.send(std::move(request));

  Result<Json> answer = read_answer(sent, path, api_key);
  if (answer) co_return std::move(answer);
  std::string text = net::without_key(std::move(answer).take_error().message, api_key);
  report_error(scope, text);
  co_return err(std::move(text));
}

}  // namespace qm
