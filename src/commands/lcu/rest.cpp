// The League client's REST interface: the client that trusts only the League
// client's root (built once, with LcuState), and one request form for every
// caller.
#include <openssl/ssl.h>

#include <memory>

#include "commands/lcu/lcu_internal.hpp"
#include "net/status.hpp"
#include "net/tls.hpp"

namespace qm {
namespace {

constexpr std::string_view redaction = "<redacted>";

// The root must load on its own before a client is made from it: a text the
// TLS library cannot use would otherwise surface as a per-request TLS error,
// and nothing may fall back to an unverified connection.
bool root_is_usable(std::string_view pem) {
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
  return ctx && net::trust_only_pem(ctx.get(), pem).ok();
}


}  // namespace

Result<net::HttpClient> make_lcu_http_client(std::string_view root_pem) {
  if (!root_is_usable(root_pem)) return err(std::string(lcu_client_build_error));
  net::ClientOptions o;
  o.trust = net::Trust::pinned_root;
  o.pinned_ca_pem = std::string(root_pem);
  // The token travels in every request: never through a proxy (curl would
  // honour HTTPS_PROXY otherwise), never after a redirect.
  o.use_proxy_from_environment = false;
  o.redirects = net::Redirects::none;
  o.connect_timeout = lcu_connect_timeout;
  o.total_timeout = lcu_total_timeout;
  try {
    return net::HttpClient(std::move(o));
  } catch (const std::exception&) {
    return err(std::string(lcu_client_build_error));
  }
}

rt::Task<Result<std::string>> lcu_request(net::HttpClient client, LcuCredentials creds, std::string method,
                                          std::string path, std::optional<std::string> json_body) {
  net::Headers headers;
  headers.emplace_back("Authorization", lcu_basic_authorization(creds));
  if (json_body) headers.emplace_back("Content-Type", "application/json");
  net::Request request(method, "https://127.0.0.1:" + std::to_string(creds.port) + path, std::move(headers),
                       std::move(json_body));
  auto response = co_await client.send(std::move(request));
  if (!response) co_return std::move(response).take_error();
  if (response->status < 200 || response->status > 299) {
    co_return err("LCU " + method + " " + redact_request_path(path) + " \u2192 " + net::http_status_text(response->status));
  }
  if (response->body_error) co_return err(*response->body_error);
  co_return response->text();
}

rt::Task<Result<std::string>> lcu_get(LcuHttp client, LcuCredentials creds, std::string path) {
  if (!client) co_return err(client.error());
  co_return co_await lcu_request(*client, std::move(creds), "GET", std::move(path), std::nullopt);
}

rt::Task<Result<std::string>> lcu_send(LcuHttp client, LcuCredentials creds, std::string method, std::string path,
                                       std::optional<Json> body) {
  if (!client) co_return err(client.error());
  std::optional<std::string> text;
  if (body) text = json::dump(*body);
  co_return co_await lcu_request(*client, std::move(creds), std::move(method), std::move(path), std::move(text));
}

rt::Task<Result<std::string>> lcu_put(LcuHttp client, LcuCredentials creds, std::string path,
                                      std::optional<std::int64_t> body) {
  if (!client) co_return err(client.error());
  std::optional<std::string> text;
  if (body) text = std::to_string(*body);
  co_return co_await lcu_request(*client, std::move(creds), "PUT", std::move(path), std::move(text));
}

std::string redact_request_path(std::string_view path) {
  const auto query = path.find('?');
  std::string_view head = path.substr(0, query);
  std::string out;
  out.reserve(path.size());
  bool after_puuid = false;
  std::size_t start = 0;
  for (;;) {
    const auto slash = head.find('/', start);
    std::string_view segment =
        head.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (start > 0) out.push_back('/');
    out.append(after_puuid ? redaction : segment);
    after_puuid = segment == "puuid";
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (query != std::string_view::npos) {
    out.push_back('?');
    out.append(redaction);
  }
  return out;
}

}  // namespace qm
