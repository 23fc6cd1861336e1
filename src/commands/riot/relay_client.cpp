#include "commands/riot/relay_client.hpp"

#include <utility>

#include "base/unicode.hpp"
#include "base/url.hpp"
#include "net/keyed.hpp"

namespace qm::riot {
namespace {

std::string status_text(long status, const std::string& body) {
  switch (status) {
    case 401:
    case 403:
      return "proxy auth failed (check PROXY_API_KEY)";
    case 404:
      return "not found";
    case 429:
      return "rate limited \xE2\x80\x94 try again shortly";
    case 502:
    case 503:
    case 504:
      return "proxy upstream error (" + std::to_string(status) + "): " + body;
    default:
      return "proxy error (" + std::to_string(status) + "): " + body;
  }
}

}  // namespace

rt::Task<Result<std::string>> proxy_get(const ProxyConfig& proxy, const net::HttpClient& http, std::string path) {
  if (!proxy.configured()) co_return err(player_service_not_configured);
  net::Headers headers;
  headers.emplace_back("Authorization", "Bearer " + proxy.api_key);
  net::Request request("GET", proxy.base_url + path, std::move(headers));
  // The key's client follows no redirect to another origin (net/keyed.hpp).
  net::HttpClient client = net::keyed_client(http);
  auto sent = co_await client.send(std::move(request));
  if (!sent) co_return std::move(sent).take_error();
  const net::Response& response = *sent;
  if (response.status >= 200 && response.status <= 299) {
    if (response.body_error) co_return err(*response.body_error);
    co_return response.text();
  }
  // The body of a refused request is read too; when it cannot be, the
  // templates end with an empty body part.
  std::string body = response.body_error ? std::string() : net::without_key(response.text(), proxy.api_key);
  co_return err(status_text(response.status, body),
                response.status == 404 ? ErrorKind::not_found : ErrorKind::other);
}

rt::Task<Result<RiotAccount>> find_riot_account(const ProxyConfig& proxy, const net::HttpClient& http,
                                                std::string game_name, std::string tag_line) {
  std::string name_segment = encode_url_component(game_name);
  std::string tag_segment = encode_url_component(tag_line);
  for (const std::string* segment : {&name_segment, &tag_segment}) {
    if (auto problem = segment_problem(*segment)) co_return err("Riot ID refused: " + *problem);
  }
  std::string path = "/v1/account/by-riot-id/" + name_segment + "/" + tag_segment;
  auto account = co_await proxy_get_json<RiotAccount>(proxy, http, std::move(path));
  if (!account && account.error_kind() == ErrorKind::not_found) {
    co_return err("Player " + game_name + "#" + tag_line + " not found", ErrorKind::not_found);
  }
  co_return std::move(account);
}

std::string region_upper(std::string_view region) { return upper_full(region); }

std::string region_segment(std::string_view region) { return encode_url_component(region_upper(region)); }

bool str_contains_not_found(std::string_view text) { return text.find("not found") != std::string_view::npos; }

std::optional<std::string> segment_problem(std::string_view encoded) {
  if (encoded.empty() || encoded == "." || encoded == "..") {
    return std::string("an empty, \".\" or \"..\" path segment is refused");
  }
  return std::nullopt;
}

std::string relay_report_text(std::string_view error) {
  for (std::string_view prefix : {std::string_view("proxy error ("), std::string_view("proxy upstream error (")}) {
    if (error.substr(0, prefix.size()) != prefix) continue;
    auto close = error.find("): ", prefix.size());
    if (close != std::string_view::npos) return std::string(error.substr(0, close + 1));
  }
  return std::string(error);
}

}  // namespace qm::riot
