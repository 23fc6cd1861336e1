#include "net/keyed.hpp"

#include <mutex>
#include <utility>
#include <vector>

namespace qm::net {
namespace {

constexpr std::size_t max_keyed_clients = 8;

// Every option but the redirect rule, which is what the keyed client changes.
bool same_settings(const ClientOptions& a, const ClientOptions& b) {
  return a.trust == b.trust && a.pinned_ca_pem == b.pinned_ca_pem && a.extra_ca_pem == b.extra_ca_pem &&
         a.system_ca_bundle == b.system_ca_bundle &&
         a.use_proxy_from_environment == b.use_proxy_from_environment && a.connect_timeout == b.connect_timeout &&
         a.stall_timeout == b.stall_timeout && a.total_timeout == b.total_timeout;
}

}  // namespace

HttpClient keyed_client(const HttpClient& shared) {
  const ClientOptions& options = shared.options();
  if (options.redirects != Redirects::follow_https) return shared;

  static auto* mutex = new std::mutex();
  static auto* clients = new std::vector<HttpClient>();
  std::lock_guard lock(*mutex);
  for (const auto& c : *clients) {
    if (same_settings(c.options(), options)) return c;
  }
  ClientOptions keyed = options;
  keyed.redirects = Redirects::same_origin_only;
  if (clients->size() >= max_keyed_clients) clients->erase(clients->begin());
  clients->emplace_back(std::move(keyed));
  return clients->back();
}

std::string without_key(std::string text, std::string_view key) {
  if (key.empty()) return text;
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + key_marker.size())) {
    text.replace(at, key.size(), key_marker);
  }
  return text;
}

}  // namespace qm::net
