#include "commands/dragon/asset_download.hpp"

#include "commands/dragon/version.hpp"
#include "json/json.hpp"
#include "net/status.hpp"

namespace qm::dragon {
namespace {

Result<std::string> path_text(const fs::path& path) {
  std::string text = path.string();
  if (json::lossy_utf8(text) != text) return err(std::string("Invalid UTF-8 in cache path"));
  return text;
}

// Downloads `url` into `path`.
rt::Task<Status> download(net::HttpClient client, std::string url, fs::path path, WriteGuard guard) {
  net::Request get("GET", url);
  auto response = co_await client.send(std::move(get));
  if (!response) co_return err("Failed to fetch asset " + url + ": " + response.error());
  if (response->status < 200 || response->status > 299) {
    co_return err("Asset fetch returned " + net::http_status_text(response->status) + ": " + url);
  }
  if (auto body = body_complete(*response); !body) co_return err("Failed to read asset bytes: " + body.error());
  // An empty file would be served for ever as the image.
  if (response->body.empty()) co_return err("Asset fetch returned an empty body: " + url);

  auto write_job = [path, body = std::move(response->body), guard] { return write_asset_file(path, body, guard); };
  auto written = co_await run_file_task("asset write task", std::move(write_job));
  if (!written) co_return std::move(written).take_error();
  if (*written == Written::dropped) {
    co_return err("Asset write dropped: the cache was cleared or moved to a new version during the download of " +
                  url);
  }
  co_return ok_status();
}

}  // namespace

rt::Task<Result<std::string>> get_asset(DragonCacheState& state, AssetRequest request) {
  // The version first, for every kind: a failure here fails the request even
  // when the file is cached.
  auto lease = co_await resolve_version(state);
  if (!lease) co_return std::move(lease).take_error();
  auto snap = dragon_state_snapshot(state);
  if (!snap) co_return std::move(snap).take_error();
  auto located = asset_cache_path(request, snap->cache_dir);
  if (!located) co_return std::move(located).take_error();
  const fs::path path = std::move(located).value();

  auto look_job = [path] { return is_cached_file(path); };
  auto cached = co_await run_file_task("asset lookup task", std::move(look_job));
  if (!cached) co_return std::move(cached).take_error();
  if (*cached) co_return path_text(path);

  auto url = asset_remote_url(request, lease->version, DragonOrigins{snap->upstreams.ddragon, snap->upstreams.cdragon});
  if (!url) co_return std::move(url).take_error();
  const WriteGuard guard{&state.gate(), lease->generation, is_versioned_path(snap->cache_dir, path)};
  Status fetched = co_await download(snap->client, std::move(url).value(), path, guard);
  if (!fetched) co_return std::move(fetched).take_error();
  co_return path_text(path);
}

}  // namespace qm::dragon
