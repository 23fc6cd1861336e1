#include "shell/updater/updater.hpp"

namespace qm::updater {

Service::Service(Config config) : config_(std::move(config)) {
  auto v = parse_version(config_.running_version);
  if (v) running_ = std::move(*v);
}

Result<Json> Service::check() {
  if (config_.endpoint.empty() || !config_.key) return err(std::string(not_configured_text));
  auto body = fetch(config_.endpoint, FetchOptions{config_.manifest, config_.extra_ca_pem});
  if (!body) return err("update check failed: " + body.error());
  auto release = read_manifest(*body, running_);
  if (!release) return err("update check failed: " + release.error());
  if (!*release) return Json(nullptr);

  const Release& r = **release;
  Json out = Json::object();
  std::lock_guard lock(mu_);
  const std::int64_t rid = next_rid_++;
  // Only the newest check's handle is kept: an older one's package (up to
  // 128 MiB in memory) must not outlive the next check.
  if (!busy_) handles_.clear();
  handles_[rid] = Handle{r, nullptr};
  out["rid"] = rid;
  out["available"] = true;
  out["currentVersion"] = config_.running_version;
  out["version"] = r.version;
  out["date"] = r.date ? Json(*r.date) : Json(nullptr);
  out["body"] = r.notes ? Json(*r.notes) : Json(nullptr);
  return out;
}

Result<Service::Handle> Service::handle(std::int64_t rid) {
  auto it = handles_.find(rid);
  if (it == handles_.end()) return err(std::string(no_such_update_text));
  return it->second;
}

// Holds the one-at-a-time mark for the length of an operation.
namespace {
struct BusyMark {
  std::mutex& mu;
  bool& busy;
  ~BusyMark() {
    std::lock_guard lock(mu);
    busy = false;
  }
};
}  // namespace

Status Service::fetch_verified(std::int64_t rid, const Handle& h) {
  // A copy the user cannot replace is told so before a byte is downloaded.
  if (auto st = check_replaceable(config_.program); !st) return st;
  auto bytes = fetch(h.release.url, FetchOptions{config_.package, config_.extra_ca_pem});
  if (!bytes) return err("update download failed: " + bytes.error());
  if (auto st = verify_signature(*config_.key, h.release.signature, *bytes); !st) return st;
  auto kept = std::make_shared<const std::string>(std::move(bytes).value());
  std::lock_guard lock(mu_);
  if (auto it = handles_.find(rid); it != handles_.end()) it->second.bytes = std::move(kept);
  return ok_status();
}

Status Service::install_bytes(std::int64_t rid) {
  std::shared_ptr<const std::string> bytes;
  {
    std::lock_guard lock(mu_);
    auto it = handles_.find(rid);
    if (it == handles_.end()) return err(std::string(no_such_update_text));
    bytes = it->second.bytes;
  }
  if (!bytes) return err("update install failed: the update has not been downloaded");
  if (auto st = check_replaceable(config_.program); !st) return st;
  return install_program(config_.program, *bytes);
}

// Takes the one-at-a-time mark for `rid`'s operation; the caller holds a
// BusyMark from then on.
Result<Service::Handle> Service::claim(std::int64_t rid) {
  std::lock_guard lock(mu_);
  auto found = handle(rid);
  if (!found) return found;
  if (busy_) return err(std::string(busy_text));
  busy_ = true;
  return found;
}

Status Service::download(std::int64_t rid) {
  auto h = claim(rid);
  if (!h) return std::move(h).take_error();
  BusyMark mark{mu_, busy_};
  return fetch_verified(rid, *h);
}

Status Service::install(std::int64_t rid) {
  if (auto h = claim(rid); !h) return std::move(h).take_error();
  BusyMark mark{mu_, busy_};
  return install_bytes(rid);
}

Status Service::download_and_install(std::int64_t rid) {
  auto h = claim(rid);
  if (!h) return std::move(h).take_error();
  BusyMark mark{mu_, busy_};
  if (auto st = fetch_verified(rid, *h); !st) return st;
  return install_bytes(rid);
}

}  // namespace qm::updater
