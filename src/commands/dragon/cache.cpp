#include "commands/dragon/cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace qm::dragon {
namespace {

// One counter for every temporary name of the process; with the process id
// in the name, two running programs never write the same temporary file.
std::atomic<std::uint64_t> temp_counter{0};

std::string errno_text(int e) { return std::error_code(e, std::system_category()).message(); }

// Both ends of valid UTF-8 text stripped of White_Space.
std::string trim_white_space(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    const Utf8Char c = decode_utf8(s, b, Utf8Broken::replace);
    if (!is_white_space(c.cp)) break;
    b += c.size;
  }
  std::size_t e = s.size();
  while (e > b) {
    std::size_t start = e - 1;
    while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    if (!is_white_space(decode_utf8(s, start, Utf8Broken::replace).cp)) break;
    e = start;
  }
  return std::string(s.substr(b, e - b));
}

// The whole content of a regular file (links followed), or none. A stream
// would read a folder, or a file whose read fails half-way, as (partial)
// text; and opening a named pipe would wait for a writer on the blocking pool.
std::optional<std::string> read_whole_utf8(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct ::stat st {};
  std::string text;
  bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (whole) {
    text.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        whole = false;
        break;
      }
      text.append(chunk, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!whole || !is_utf8(text)) return std::nullopt;
  return text;
}

// Writes all of `bytes` to a new (or truncated) file and flushes it to disk,
// so that after a power loss the rename finds either nothing or a whole file.
Status write_flushed(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return err(errno_text(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return err(errno_text(e));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    return err(errno_text(e));
  }
  if (::close(fd) != 0) return err(errno_text(errno));
  return ok_status();
}

bool guard_moved_on(const WriteGuard& guard) {
  return guard.gate != nullptr && !guard.gate->still_valid(guard.generation, guard.versioned);
}

// The versioned tree renamed to "ddragon/versioned.{pid}.{n}.old"; the moved
// folder's path, or none when there was no versioned tree.
Result<std::optional<fs::path>> move_versioned_aside(const fs::path& cache_root) {
  const fs::path dir = cache_root / versioned_dir_rel;
  std::error_code ec;
  // The entry itself: a link is moved like a folder.
  auto st = fs::symlink_status(dir, ec);
  if (ec || !fs::exists(st)) return std::optional<fs::path>();
  const fs::path aside = dir.parent_path() / ("versioned." + std::to_string(::getpid()) + "." +
                                              std::to_string(temp_counter.fetch_add(1)) + ".old");
  fs::rename(dir, aside, ec);
  if (ec) return err("move versioned cache aside: " + ec.message());
  return std::optional<fs::path>(aside);
}

// Deletes the moved folder and any leftovers of earlier moves; failures stay
// for the next flip to retry.
void delete_moved_aside(const fs::path& cache_root) {
  const fs::path ddragon = cache_root / versioned_dir_rel.parent_path();
  std::error_code ec;
  fs::directory_iterator it(ddragon, ec), end;
  std::vector<fs::path> old;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 14 && name.rfind("versioned.", 0) == 0 && name.ends_with(".old")) old.push_back(it->path());
  }
  for (const auto& p : old) {
    std::error_code ignored;
    fs::remove_all(p, ignored);
  }
}

}  // namespace

DragonCacheState::DragonCacheState(fs::path cache_dir, std::optional<std::string> version, net::HttpClient client,
                                   Upstreams upstreams, Clock clock)
    : fields_{std::move(cache_dir), std::move(version), std::nullopt, std::move(client), std::move(upstreams),
              Generation{}, 0, std::nullopt},
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

Result<StateSnapshot> dragon_state_snapshot(DragonCacheState& state) {
  return state.locked([](DragonCacheState::Fields& f) { return StateSnapshot{f.cache_dir, f.client, f.upstreams}; });
}

Result<Written> atomic_write_file(const fs::path& target, std::string_view bytes, const WriteGuard& guard) {
  std::error_code ec;
  const fs::path parent = target.parent_path();
  if (!parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) {
      if (guard_moved_on(guard)) return Written::dropped;
      return err("create cache dir: " + ec.message());
    }
  }
  const fs::path name_path = target.filename();
  const std::string name = name_path.string();
  if (name.empty() || name == "." || name == ".." || !is_utf8(name)) return err(std::string("invalid cache file name"));

  const std::uint64_t n = temp_counter.fetch_add(1);
  const fs::path tmp = target.parent_path() / (name + "." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp");
  auto remove_tmp = [&] {
    std::error_code ignored;
    fs::remove(tmp, ignored);
  };

  if (auto w = write_flushed(tmp, bytes); !w) {
    remove_tmp();
    if (guard_moved_on(guard)) return Written::dropped;
    return err("write cache tmp: " + w.error());
  }

  auto rename = [&]() -> Status {
    std::error_code rc;
    fs::rename(tmp, target, rc);
    if (rc) return err(rc.message());
    return ok_status();
  };
  std::optional<Status> committed;
  if (guard.gate != nullptr) {
    committed = guard.gate->commit_if_current(guard.generation, guard.versioned, rename);
    if (!committed) {
      remove_tmp();
      return Written::dropped;
    }
  } else {
    committed = rename();
  }
  if (!*committed) {
    remove_tmp();
    if (guard_moved_on(guard)) return Written::dropped;
    return err("commit cache file: " + committed->error());
  }
  return Written::yes;
}

std::optional<std::string> read_version_file(const fs::path& dir) {
  auto text = read_whole_utf8(dir / version_file_name);
  if (!text) return std::nullopt;
  return trim_white_space(*text);
}

Status remove_versioned_dir(const fs::path& cache_root) {
  auto moved = move_versioned_aside(cache_root);
  if (!moved) return std::move(moved).take_error();
  delete_moved_aside(cache_root);
  return ok_status();
}

std::string path_display_str(const fs::path& path) {
  std::string name = path.filename().string();
  if (name.empty() || !is_utf8(name)) return "?";
  return name;
}

bool is_versioned_path(const fs::path& cache_root, const fs::path& path) {
  const fs::path rel = path.lexically_normal().lexically_relative(cache_root.lexically_normal());
  auto it = rel.begin();
  auto want = versioned_dir_rel.begin();
  for (; want != versioned_dir_rel.end(); ++want, ++it) {
    if (it == rel.end() || *it != *want) return false;
  }
  return true;
}

bool is_cached_file(const fs::path& path) {
  std::error_code ec;
  auto st = fs::status(path, ec);
  if (ec || !fs::is_regular_file(st)) return false;
  auto size = fs::file_size(path, ec);
  return !ec && size > 0;
}

std::optional<std::string> read_cache_file(const fs::path& path) { return read_whole_utf8(path); }

bool remove_cache_file(const fs::path& path) {
  std::error_code ec;
  return fs::remove(path, ec) && !ec;
}

Result<Written> write_cache_file(const fs::path& path, std::string_view bytes, const WriteGuard& guard) {
  return atomic_write_file(path, bytes, guard);
}

Result<Written> write_asset_file(const fs::path& path, std::string_view bytes, const WriteGuard& guard) {
  return atomic_write_file(path, bytes, guard);
}

std::optional<std::string> read_ddragon_version(const fs::path& cache_root) { return read_version_file(cache_root); }

Status flip_ddragon_cache(CacheGate& gate, const fs::path& cache_root, std::string_view version) {
  // Writes still in flight for the old version see the generation move on
  // together with the folder, and drop themselves.
  auto moved = gate.exclusive([&] { return move_versioned_aside(cache_root); },
                              [](const auto& r) { return r.ok(); }, false);
  if (!moved) return std::move(moved).take_error();
  delete_moved_aside(cache_root);
  auto w = atomic_write_file(cache_root / version_file_name, version);
  if (!w) return std::move(w).take_error();
  return ok_status();
}

Status clear_ddragon_cache(CacheGate& gate, const fs::path& cache_root) {
  // The removal runs under the exclusive hold: no write commits into the
  // tree while it goes, and every write begun before it is dropped.
  return gate.exclusive(
      [&]() -> Status {
        std::error_code ec;
        if (!fs::exists(cache_root, ec) || ec) return ok_status();
        fs::remove_all(cache_root, ec);
        if (ec) return err("Failed to clear cache: " + ec.message());
        fs::create_directories(cache_root, ec);
        if (ec) return err("Failed to recreate cache dir: " + ec.message());
        return ok_status();
      },
      [](const Status&) { return true; }, true);
}

}  // namespace qm::dragon
