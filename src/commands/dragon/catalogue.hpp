#pragma once
// The cache-first catalogue fetch: one JSON file under "ddragon/versioned/"
// per catalogue, served while it decodes; otherwise fetched upstream, reduced
// to the program's own records, written whole and answered.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "base/console.hpp"
#include "base/result.hpp"
#include "commands/dragon/cache.hpp"
#include "commands/dragon/records.hpp"
#include "commands/dragon/version.hpp"
#include "net/http.hpp"
#include "runtime/runtime.hpp"
#include "telemetry/reports.hpp"

namespace qm::dragon {

// The two failure texts of one upstream document, without their ": {}":
// "Failed to fetch items" and "Failed to parse items".
struct UpstreamTexts {
  std::string fetch;
  std::string parse;
};

// A GET of `url`; the body as text whatever the status (a document is read
// for what it is). Errors: "{fetch}: {}" when no answer came, "{parse}: {}"
// when the body broke off or is too large.
rt::Task<Result<std::string>> fetch_upstream_text(net::HttpClient client, std::string url, UpstreamTexts texts);

// What a catalogue write came to, for the log: the write's own error text,
// or nothing (written, or dropped because the tree moved on).
struct CatalogueWrite {
  std::optional<std::string> error;
};

// The flow itself. `decode(text) -> Result<T>` reads a cache file,
// `encode(const T&) -> std::string` writes one, `fetch() -> Task<Result<T>>`
// gets the catalogue upstream (run at most once). Problems with the cache
// file never fail the call: they are logged ("[dragon] ...") and reported
// under "dragon".
template <class T, class Decode, class Encode, class Fetch>
rt::Task<Result<T>> cached_json_fetch(fs::path cache_path, WriteGuard guard, Decode decode, Encode encode,
                                      Fetch fetch) {
  auto read_job = [cache_path] { return read_cache_file(cache_path); };
  auto text = co_await run_file_task("cache read task", std::move(read_job));
  if (!text) co_return std::move(text).take_error();

  if (text->has_value()) {
    auto cached = decode(std::string_view(**text));
    if (cached) co_return cached;
    const std::string message =
        "cache parse failed for " + path_display_str(cache_path) + " (" + cached.error() + "); refetching";
    console_err("[dragon] " + message);
    report_error("dragon", message);
    auto remove_job = [cache_path] { return remove_cache_file(cache_path); };
    (void)co_await run_file_task("cache remove task", std::move(remove_job));
  }

  auto fetched = co_await fetch();
  if (!fetched) co_return fetched;

  std::string bytes;
  try {
    bytes = encode(*fetched);
  } catch (const std::exception& e) {
    co_return err(std::string("serialize cache: ") + e.what());
  }

  auto write_job = [cache_path, bytes = std::move(bytes), guard] {
    auto w = write_cache_file(cache_path, bytes, guard);
    return CatalogueWrite{w ? std::nullopt : std::optional<std::string>(w.error())};
  };
  auto written = co_await run_file_task("cache write task", std::move(write_job));
  if (!written) co_return std::move(written).take_error();
  if (written->error) {
    const std::string message = "cache write failed for " + path_display_str(cache_path) + ": " + *written->error;
    console_err("[dragon] " + message);
    report_error("dragon", message);
  }
  co_return fetched;
}

// A catalogue as a command serves it: the version first (also for the
// catalogues whose address does not hold it), then the snapshot, then the
// flow over `cache_dir / relative`. `make_fetch(snapshot, version)` gives the
// flow's fetch operation.
template <class T, class Decode, class Encode, class MakeFetch>
rt::Task<Result<T>> serve_catalogue(DragonCacheState& state, fs::path relative, Decode decode, Encode encode,
                                    MakeFetch make_fetch) {
  auto lease = co_await resolve_version(state);
  if (!lease) co_return std::move(lease).take_error();
  auto snap = dragon_state_snapshot(state);
  if (!snap) co_return std::move(snap).take_error();
  fs::path path = snap->cache_dir / relative;
  const WriteGuard guard{&state.gate(), lease->generation, is_versioned_path(snap->cache_dir, path)};
  auto fetch = [&make_fetch, &snap, &lease] { return make_fetch(*snap, lease->version); };
  co_return co_await cached_json_fetch<T>(std::move(path), guard, std::move(decode), std::move(encode),
                                          std::move(fetch));
}

// ---- the five users, each with its cache file, its upstream document and
// its failure texts; each resolves the version first.

// "ddragon/versioned/queues.json" <- the queue list (`queues` upstream).
rt::Task<Result<std::vector<QueueInfo>>> fetch_queues(DragonCacheState& state);
// "ddragon/versioned/summoner_spells-v3.json" <- /cdn/{v}/data/en_US/summoner.json.
rt::Task<Result<std::vector<SummonerSpellInfo>>> fetch_summoner_spells(DragonCacheState& state);
// "ddragon/versioned/items.json" <- /cdn/{v}/data/en_US/item.json.
rt::Task<Result<std::vector<ItemInfo>>> fetch_items(DragonCacheState& state);
// "ddragon/versioned/rune_trees.json" <- /cdn/{v}/data/en_US/runesReforged.json.
rt::Task<Result<std::vector<RuneTreeFull>>> fetch_rune_trees(DragonCacheState& state);
// "ddragon/versioned/champion-abilities-v3/{id}.json" <- CommunityDragon's
// champion document.
rt::Task<Result<ChampionAbilities>> fetch_champion_abilities(DragonCacheState& state, std::int64_t champion_id);

}  // namespace qm::dragon
