#pragma once
// The program's one HTTP client: libcurl's multi interface driven by one
// thread for the whole process, completions handed back to the Asio run time.
// Each peer gets its own trust profile (ClientOptions); copies of an
// HttpClient share the options and the connection pool.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/result.hpp"

namespace qm::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Not an aggregate on purpose: g++ 12 miscompiles a brace-initialised
// aggregate temporary inside a co_await expression (it is moved bitwise and
// freed twice), and `co_await client.send({"GET", url})` is the natural call.
struct Request {
  Request() = default;
  Request(std::string method_, std::string url_, Headers headers_ = {}, std::optional<std::string> body_ = std::nullopt)
      : method(std::move(method_)), url(std::move(url_)), headers(std::move(headers_)), body(std::move(body_)) {}

  std::string method = "GET";
  std::string url;  // absolute
  Headers headers;
  std::optional<std::string> body;  // sent as is; set Content-Type yourself
};

struct Response {
  long status = 0;
  Headers headers;      // names lower-cased, in arrival order (last response of a redirect chain)
  std::string body;     // raw bytes, decompressed
  std::string effective_url;
  // Set when the response head arrived but the body did not complete; the
  // text is libcurl's. Callers that read the body check it first.
  std::optional<std::string> body_error;

  // The first header of that (lower-case) name.
  std::optional<std::string> header(std::string_view name) const;
  // The body as UTF-8 text, invalid sequences replaced by U+FFFD.
  std::string text() const;
};

enum class Trust {
  system,       // the system trust store (plus extra_ca_pem), host name checked
  pinned_root,  // only pinned_ca_pem, host name not checked (the League client)
};

enum class Redirects {
  follow_https,      // follow up to 10, only to https:// addresses
  same_origin_only,  // requests carrying a key: never to another origin
  none,
};

struct ClientOptions {
  Trust trust = Trust::system;
  std::string pinned_ca_pem;  // Trust::pinned_root
  std::string extra_ca_pem;   // trusted beside the system store (tests only)
  // Trust::system: the PEM bundle that is the system store. Empty: the bundle
  // and the hashed folder libcurl was built to use, as curl itself would
  // read them. Tests point it at a bundle of their own.
  std::string system_ca_bundle;
  Redirects redirects = Redirects::follow_https;
  bool use_proxy_from_environment = true;  // the League client link sets false
  // Connecting gives up after this long.
  std::chrono::milliseconds connect_timeout{10'000};
  // A transfer that moves fewer than 1 byte/s for this long is ended: a peer
  // that stops answering cannot hold a request forever.
  std::chrono::seconds stall_timeout{30};
  // Whole-request limit; none by default.
  std::optional<std::chrono::milliseconds> total_timeout;
};

class HttpClient {
 public:
  explicit HttpClient(ClientOptions options = {});

  // Sends the request; resumes on the caller's executor. An error means no
  // response head arrived; its text comes from libcurl, never from the URL.
  boost::asio::awaitable<Result<Response>> send(Request request) const;

  // The same on the calling thread, for plain threads (analytics worker).
  Result<Response> send_blocking(Request request) const;

  const ClientOptions& options() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace qm::net
