#include "commands/dragon/version.hpp"

#include <vector>

#include "base/console.hpp"
#include "commands/dragon/asset_request.hpp"
#include "json/record.hpp"

namespace qm::dragon {
namespace {

using Fields = DragonCacheState::Fields;

bool is_fresh(const Fields& f, std::chrono::steady_clock::time_point now) {
  if (!f.version || !f.resolved_at) return false;
  return std::chrono::duration_cast<std::chrono::seconds>(now - *f.resolved_at) <= version_fresh_for;
}

struct FastLook {
  std::optional<VersionLease> fresh;
  std::uint64_t refreshes = 0;
};

Result<FastLook> look(DragonCacheState& state) {
  const auto now = state.now();
  return state.locked([&](Fields& f) {
    FastLook out;
    out.refreshes = f.refreshes;
    if (is_fresh(f, now)) out.fresh = VersionLease{*f.version, f.generation};
    return out;
  });
}

// The slow path's outcome, recorded for the tasks that waited behind it.
Result<VersionLease> finish_refresh(DragonCacheState& state, Result<VersionLease> outcome) {
  auto stored = state.locked([&](Fields& f) {
    ++f.refreshes;
    if (outcome) {
      f.last_refresh_failure.reset();
    } else {
      f.last_refresh_failure = outcome.error();
    }
  });
  if (!stored) return std::move(stored).take_error();
  return outcome;
}

// A failed flip or clear may still have moved the tree on; writes then go
// on under the generation it is in now, for the version kept in memory.
// (On success the caller stores the generation together with the version,
// so no task ever sees the new generation with the old version.)
Status adopt_generation(DragonCacheState& state) {
  const Generation now = state.gate().current();
  auto r = state.locked([&](Fields& f) { f.generation = now; });
  if (!r) return std::move(r).take_error();
  return ok_status();
}

rt::Task<Status> flip(DragonCacheState& state, fs::path cache_dir, std::string version) {
  CacheGate& gate = state.gate();
  auto job = [&gate, cache_dir = std::move(cache_dir), version] { return flip_ddragon_cache(gate, cache_dir, version); };
  Status flipped = co_await run_file_task("cache flip task", std::move(job));
  if (!flipped) {
    if (auto adopted = adopt_generation(state); !adopted) co_return adopted;
  }
  co_return flipped;
}

// Stores a confirmed version. Only refreshes, checks and clears change the
// generation, and they all hold the refresh lock, as the caller does.
Result<VersionLease> store_version(DragonCacheState& state, const std::string& version) {
  const auto now = state.now();
  const Generation generation = state.gate().current();
  return state.locked([&](Fields& f) {
    f.version = version;
    f.resolved_at = now;
    f.generation = generation;
    return VersionLease{version, generation};
  });
}

rt::Task<Result<VersionLease>> refresh(DragonCacheState& state) {
  auto snap = dragon_state_snapshot(state);
  if (!snap) co_return std::move(snap).take_error();

  auto fetched = co_await fetch_ddragon_versions(snap->client, snap->upstreams.ddragon);
  if (!fetched) co_return std::move(fetched).take_error();
  const std::string version = std::move(fetched).value();

  auto read_job = [dir = snap->cache_dir] { return read_ddragon_version(dir); };
  auto recorded = co_await run_file_task("version read task", std::move(read_job));
  if (!recorded) co_return std::move(recorded).take_error();

  if (!recorded->has_value() || **recorded != version) {
    console_out("DDragon version flipped: " + (recorded->has_value() ? **recorded : std::string("none")) + " -> " +
                version);
    Status flipped = co_await flip(state, snap->cache_dir, version);
    if (!flipped) co_return std::move(flipped).take_error();
  }

  co_return store_version(state, version);
}

}  // namespace

Status body_complete(const net::Response& response) {
  if (response.body_error) return err(*response.body_error);
  if (response.body.size() > max_download_bytes) return err(std::string("response body too large"));
  return ok_status();
}

bool looks_like_version(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  bool digit_before = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit_before = true;
    } else if (c == '.' && digit_before) {
      digit_before = false;
    } else {
      return false;
    }
  }
  return digit_before;
}

rt::Task<Result<std::string>> fetch_ddragon_versions(net::HttpClient client, std::string ddragon_origin) {
  net::Request request("GET", ddragon_versions_url(ddragon_origin));
  auto response = co_await client.send(std::move(request));
  if (!response) co_return err("Failed to fetch DDragon versions: " + response.error());
  // The status is not looked at: a list is a list whatever came with it.
  if (auto body = body_complete(*response); !body) co_return err("Failed to parse DDragon versions: " + body.error());
  auto list = json::read_text<std::vector<std::string>>(response->text());
  if (!list) co_return err("Failed to parse DDragon versions: " + list.error());
  if (list->empty()) co_return err(std::string("DDragon versions list was empty"));
  std::string first = std::move(list->front());
  if (!looks_like_version(first)) {
    co_return err(std::string("Failed to parse DDragon versions: the first entry is not a version number"));
  }
  co_return first;
}

rt::Task<Result<VersionLease>> resolve_version(DragonCacheState& state) {
  auto first = look(state);
  if (!first) co_return std::move(first).take_error();
  if (first->fresh) co_return std::move(*first->fresh);

  auto hold = co_await state.refresh_lock().lock();

  // Another task may have refreshed while this one waited; or failed, and
  // then its answer is this one's too.
  const auto now = state.now();
  auto again = state.locked([&](Fields& f) -> std::optional<Result<VersionLease>> {
    if (is_fresh(f, now)) return Result<VersionLease>(VersionLease{*f.version, f.generation});
    if (f.refreshes != first->refreshes && f.last_refresh_failure) {
      return Result<VersionLease>(err(*f.last_refresh_failure));
    }
    return std::nullopt;
  });
  if (!again) co_return std::move(again).take_error();
  if (*again) co_return std::move(**again);

  auto outcome = co_await refresh(state);
  co_return finish_refresh(state, std::move(outcome));
}

rt::Task<Result<std::string>> current_ddragon_version(DragonCacheState& state) {
  auto lease = co_await resolve_version(state);
  if (!lease) co_return std::move(lease).take_error();
  co_return std::move(lease->version);
}

rt::Task<Result<bool>> check_for_update(DragonCacheState& state) {
  auto hold = co_await state.refresh_lock().lock();
  auto snap = dragon_state_snapshot(state);
  if (!snap) co_return std::move(snap).take_error();

  auto fetched = co_await fetch_ddragon_versions(snap->client, snap->upstreams.ddragon);
  if (!fetched) co_return std::move(fetched).take_error();
  const std::string version = std::move(fetched).value();

  // Compared with the version in memory, not with the file.
  const auto now = state.now();
  auto same = state.locked([&](Fields& f) {
    if (f.version && *f.version == version) {
      f.resolved_at = now;
      return true;
    }
    return false;
  });
  if (!same) co_return std::move(same).take_error();
  if (*same) co_return false;

  Status flipped = co_await flip(state, snap->cache_dir, version);
  if (!flipped) co_return std::move(flipped).take_error();

  auto stored = store_version(state, version);
  if (!stored) co_return std::move(stored).take_error();
  co_return true;
}

rt::Task<Status> clear_cache(DragonCacheState& state) {
  auto hold = co_await state.refresh_lock().lock();
  auto dir = state.locked([](Fields& f) { return f.cache_dir; });
  if (!dir) co_return std::move(dir).take_error();

  CacheGate& gate = state.gate();
  auto job = [&gate, dir = std::move(dir).value()] { return clear_ddragon_cache(gate, dir); };
  Status cleared = co_await run_file_task("clear cache task", std::move(job));
  if (!cleared) {
    if (auto adopted = adopt_generation(state); !adopted) co_return adopted;
    co_return cleared;
  }

  const Generation generation = gate.current();
  auto forgotten = state.locked([&](Fields& f) {
    f.version.reset();
    f.resolved_at.reset();
    f.generation = generation;
  });
  if (!forgotten) co_return std::move(forgotten).take_error();
  co_return ok_status();
}

}  // namespace qm::dragon
