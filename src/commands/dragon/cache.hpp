#pragma once
// The static-data disk cache: the shared state of every static-data command,
// the cache's file layout and its file routines.
//
// Layout under the cache root ("dragon_cache" in the application-data folder):
//   version.txt            the Data Dragon version the versioned part belongs to
//   ddragon/versioned/...  catalogues and the images of one game version
//   ddragon/static/...     Data Dragon images that do not depend on the version
//   cdragon/...            CommunityDragon images
//
// Every file routine here runs on the blocking pool (rt::run_blocking), never
// on the asynchronous workers. Files are written whole: a temporary file
// beside the target, flushed to disk, then renamed over it.
//
// A version change (a flip) and a clear can happen while downloads are in
// flight. Each write carries the cache generation that was current when its
// command resolved the version; a write whose generation has been overtaken
// is dropped before its rename, so no file of an older version or from
// before a clear ever lands in the new tree.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/result.hpp"
#include "net/http.hpp"
#include "runtime/async_mutex.hpp"
#include "runtime/runtime.hpp"

namespace qm::dragon {

namespace fs = std::filesystem;

inline constexpr std::string_view poisoned_lock_text = "poisoned lock: another task failed inside";

// The cache's sub-trees, relative to the root.
inline constexpr std::string_view version_file_name = "version.txt";
inline const fs::path versioned_dir_rel = fs::path("ddragon") / "versioned";

// Where the static-data commands fetch from: the origins of Data Dragon and
// CommunityDragon (https, no trailing "/") and the queue list's address.
struct Upstreams {
  std::string ddragon;
  std::string cdragon;
  std::string queues;
};

// How many flips and clears the tree has been through. A write is valid for
// the versioned part while both numbers are unchanged, and for the rest of
// the tree while `clears` is.
struct Generation {
  std::uint64_t flips = 0;
  std::uint64_t clears = 0;
  bool operator==(const Generation&) const = default;
};

// Orders writes against flips and clears. Commits hold it shared for the
// generation check and the rename; flips and clears hold it exclusively
// while they move or remove folders, and bump the generation there.
class CacheGate {
 public:
  Generation current() const {
    std::shared_lock lock(mutex_);
    return generation_;
  }

  // Runs `commit` (which answers Status) under a shared hold when
  // `generation` is still valid for the target; nothing when it is not.
  template <class F>
  std::optional<Status> commit_if_current(const Generation& generation, bool versioned, F&& commit) const {
    std::shared_lock lock(mutex_);
    if (!valid(generation, versioned)) return std::nullopt;
    return std::forward<F>(commit)();
  }

  bool still_valid(const Generation& generation, bool versioned) const {
    std::shared_lock lock(mutex_);
    return valid(generation, versioned);
  }

  // Runs `change` exclusively; `bump(change's result)` decides whether the
  // generation moves on (a change that did nothing leaves writes valid).
  template <class F, class Bump>
  auto exclusive(F&& change, Bump&& bump, bool is_clear) {
    std::unique_lock lock(mutex_);
    auto result = std::forward<F>(change)();
    if (std::forward<Bump>(bump)(result)) {
      ++generation_.flips;
      if (is_clear) ++generation_.clears;
    }
    return result;
  }

 private:
  bool valid(const Generation& g, bool versioned) const {
    return g.clears == generation_.clears && (!versioned || g.flips == generation_.flips);
  }

  mutable std::shared_mutex mutex_;
  Generation generation_;
};

// What a write needs to know to be dropped when the tree moved on under it.
// A default one (no gate) always commits.
struct WriteGuard {
  const CacheGate* gate = nullptr;
  Generation generation;
  bool versioned = false;
};

enum class Written { yes, dropped };

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// The version in force together with the generation its files belong to.
struct VersionLease {
  std::string version;
  Generation generation;
};

// The one static-data state of the process, registered by set-up.
class DragonCacheState {
 public:
  // Guarded by the plain mutex.
  struct Fields {
    fs::path cache_dir;
    std::optional<std::string> version;
    std::optional<std::chrono::steady_clock::time_point> resolved_at;
    net::HttpClient client;
    Upstreams upstreams;
    // The generation handed out with `version`; moves with it.
    Generation generation;
    // Finished slow-path refreshes, and the failure of the last one: a task
    // that waited behind a failed refresh answers that failure instead of
    // making one more request to a peer that just failed.
    std::uint64_t refreshes = 0;
    std::optional<std::string> last_refresh_failure;
  };

  DragonCacheState(fs::path cache_dir, std::optional<std::string> version, net::HttpClient client,
                   Upstreams upstreams, Clock clock = {});

  // Runs `f(Fields&)` under the plain mutex. A holder that throws marks the
  // mutex poisoned (and the exception goes on); from then on every call
  // answers poisoned_lock_text.
  template <class F>
  auto locked(F&& f) -> Result<std::conditional_t<std::is_void_v<std::invoke_result_t<F, Fields&>>, Unit,
                                                  std::invoke_result_t<F, Fields&>>> {
    std::lock_guard lock(mutex_);
    if (poisoned_) return err(std::string(poisoned_lock_text));
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<F, Fields&>>) {
        std::forward<F>(f)(fields_);
        return Unit{};
      } else {
        return std::forward<F>(f)(fields_);
      }
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  rt::AsyncMutex& refresh_lock() { return refresh_lock_; }
  const CacheGate& gate() const { return gate_; }
  CacheGate& gate() { return gate_; }
  std::chrono::steady_clock::time_point now() const { return clock_(); }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  Fields fields_;
  rt::AsyncMutex refresh_lock_;
  CacheGate gate_;
  Clock clock_;
};

struct StateSnapshot {
  fs::path cache_dir;
  net::HttpClient client;
  Upstreams upstreams;
};

// A copy of the cache root, the client and the upstreams.
Result<StateSnapshot> dragon_state_snapshot(DragonCacheState& state);

// ---- file routines (blocking pool only)

// Writes `bytes` to `target` whole: parents created, a temporary file
// "{name}.{pid}.{n}.tmp" beside it (n from one process-wide counter), flushed,
// renamed over the target. A failed write removes its temporary file. With a
// guard, a write whose generation was overtaken is dropped before the rename
// (and a failure caused by the tree moving away counts as dropped).
// Errors: "create cache dir: {}", "invalid cache file name",
// "write cache tmp: {}", "commit cache file: {}".
Result<Written> atomic_write_file(const fs::path& target, std::string_view bytes, const WriteGuard& guard = {});

// The trimmed text of "version.txt" in `dir`; none when it is missing,
// unreadable or not UTF-8. An empty file gives the empty text.
std::optional<std::string> read_version_file(const fs::path& dir);

// Removes "ddragon/versioned" below the root: one rename moves it aside (so
// the versioned tree is gone at once), then the moved folder is deleted.
// Leftovers of earlier moves whose deletion failed are deleted too.
// Fails only when the rename fails: "move versioned cache aside: {}".
Status remove_versioned_dir(const fs::path& cache_root);

// The path's last component as text, "?" when there is none or it is not
// UTF-8. Console lines and reports name cache files only by this.
std::string path_display_str(const fs::path& path);

// True when `path` lies in the versioned part of the tree below `cache_root`.
bool is_versioned_path(const fs::path& cache_root, const fs::path& path);

// A cached image counts only as a non-empty regular file (links followed).
bool is_cached_file(const fs::path& path);

// ---- the bodies of the blocking tasks

std::optional<std::string> read_cache_file(const fs::path& path);
bool remove_cache_file(const fs::path& path);
Result<Written> write_cache_file(const fs::path& path, std::string_view bytes, const WriteGuard& guard);
Result<Written> write_asset_file(const fs::path& path, std::string_view bytes, const WriteGuard& guard);
std::optional<std::string> read_ddragon_version(const fs::path& cache_root);
// Moves the versioned tree away (bumping the gate's generation) and writes
// "version.txt". Errors: the move's, then those of atomic_write_file.
Status flip_ddragon_cache(CacheGate& gate, const fs::path& cache_root, std::string_view version);
// Removes the whole tree and creates the root again (bumping the gate's
// generation). Errors: "Failed to clear cache: {}", "Failed to recreate cache dir: {}".
Status clear_ddragon_cache(CacheGate& gate, const fs::path& cache_root);

namespace detail {
template <class T>
struct FileTaskResult {
  using type = Result<T>;
};
template <class T>
struct FileTaskResult<Result<T>> {
  using type = Result<T>;
};
}  // namespace detail

// Runs `f` on the blocking pool and answers its result (a result that is
// itself a Result is handed on as it is). When the task is lost (it threw),
// the error is "{label}: {what}". Callers build the job in a named variable
// first: g++ 12 destroys a closure temporary inside a co_await twice.
template <class F>
rt::Task<typename detail::FileTaskResult<std::invoke_result_t<F>>::type> run_file_task(std::string label, F f) {
  std::string failure;
  try {
    // The run time's hand-over needs a default value; Result has none.
    // Named, not a temporary inside the co_await (see runtime.hpp).
    using R = std::invoke_result_t<F>;
    auto job = [f = std::move(f)]() mutable { return std::optional<R>(f()); };
    auto out = co_await rt::run_blocking(std::move(job));
    co_return std::move(*out);
  } catch (...) {
    failure = rt::describe_exception(std::current_exception());
  }
  co_return err(label + ": " + failure);
}

}  // namespace qm::dragon
