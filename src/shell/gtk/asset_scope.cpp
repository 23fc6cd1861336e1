#include "shell/gtk/asset_scope.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "shell/gtk/page_assets.hpp"

namespace qm::desktop {

namespace fs = std::filesystem;

namespace {

AssetResponse plain(int status, std::string text) {
  AssetResponse r;
  r.status = status;
  r.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
  r.body = std::move(text);
  return r;
}

// The components of `p` below `dir`, when `p` is `dir` itself (an empty
// path) or lies below it, compared by whole components.
std::optional<fs::path> below(const fs::path& p, const fs::path& dir) {
  auto pi = p.begin();
  for (auto di = dir.begin(); di != dir.end(); ++di) {
    if (di->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *di) return std::nullopt;
    ++pi;
  }
  fs::path rel;
  for (; pi != p.end(); ++pi) {
    if (!pi->empty()) rel /= *pi;
  }
  return rel;
}

bool within(const fs::path& p, const fs::path& dir) { return below(p, dir).has_value(); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens `rel` below the folder `dir_fd` without letting any link lead out of
// it. Falls back to resolving by hand where the kernel has no openat2.
int open_beneath(int dir_fd, const fs::path& dir, const fs::path& rel) {
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd = ::syscall(SYS_openat2, dir_fd, rel.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  std::error_code ec;
  fs::path real = fs::canonical(dir / rel, ec);
  if (ec) {
    errno = ec.value();
    return -1;
  }
  if (!within(real, dir)) {
    errno = EXDEV;
    return -1;
  }
  return ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
}

struct Range {
  std::uint64_t first, last;  // inclusive
};

enum class RangeKind { none, one, unsatisfiable };

// "bytes=a-b", "bytes=a-", "bytes=-n". Several ranges or a malformed header
// are ignored and the whole file is served, as HTTP allows.
RangeKind parse_range(std::string_view h, std::uint64_t size, Range& out) {
  constexpr std::string_view unit = "bytes=";
  if (h.substr(0, unit.size()) != unit) return RangeKind::none;
  h.remove_prefix(unit.size());
  if (h.find(',') != std::string_view::npos) return RangeKind::none;
  auto dash = h.find('-');
  if (dash == std::string_view::npos) return RangeKind::none;
  auto num = [](std::string_view s, std::uint64_t& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
  };
  std::string_view a = h.substr(0, dash), b = h.substr(dash + 1);
  std::uint64_t x = 0, y = 0;
  if (a.empty()) {
    if (!num(b, y)) return RangeKind::none;
    if (y == 0 || size == 0) return RangeKind::unsatisfiable;
    out = {size > y ? size - y : 0, size - 1};
    return RangeKind::one;
  }
  if (!num(a, x)) return RangeKind::none;
  if (b.empty()) {
    y = size ? size - 1 : 0;
  } else if (!num(b, y) || y < x) {
    return RangeKind::none;
  }
  if (x >= size) return RangeKind::unsatisfiable;
  out = {x, std::min(y, size - 1)};
  return RangeKind::one;
}

bool read_exact(int fd, std::uint64_t offset, std::uint64_t length, std::string& out) {
  out.resize(length);
  std::uint64_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

bool AssetScope::allow_directory(const fs::path& dir) {
  std::error_code ec;
  fs::path real = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(real, ec)) return false;
  fs::path spelled = fs::absolute(dir, ec);
  if (ec) return false;
  spelled = spelled.lexically_normal();
  std::lock_guard lock(mutex_);
  dirs_.push_back(Folder{std::move(spelled), std::move(real)});
  return true;
}

AssetResponse AssetScope::serve(std::string_view method, std::string_view encoded_path,
                                std::optional<std::string_view> range) const {
  const bool head = method == "HEAD";
  if (method != "GET" && !head) {
    auto r = plain(405, "method not allowed");
    r.headers.emplace_back("Allow", "GET, HEAD");
    return r;
  }
  // The path is one percent-encoded segment holding an absolute path; it is
  // decoded exactly once, so "%252e%252e" stays a literal name.
  std::string_view seg = encoded_path;
  if (!seg.empty() && seg.front() == '/') seg.remove_prefix(1);
  auto decoded = percent_decode(seg);
  if (!decoded || decoded->empty() || decoded->front() != '/') return plain(403, "forbidden");
  const fs::path requested = fs::path(*decoded).lexically_normal();

  std::vector<Folder> dirs;
  {
    std::lock_guard lock(mutex_);
    dirs = dirs_;
  }
  const fs::path* scope_dir = nullptr;
  fs::path rel;
  for (const auto& d : dirs) {
    // Whichever spelling the path takes, the file is opened below the real
    // folder, so a link on the way in cannot lead anywhere else.
    auto r = below(requested, d.real);
    if (!r) r = below(requested, d.spelled);
    if (r) {
      scope_dir = &d.real;
      rel = std::move(*r);
      break;
    }
  }
  if (!scope_dir) return plain(403, "forbidden");

  if (rel.empty()) return plain(403, "forbidden");  // the folder itself
  Fd dir_fd(::open(scope_dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() < 0) return plain(404, "not found");
  Fd fd(open_beneath(dir_fd.get(), *scope_dir, rel));
  if (fd.get() < 0) {
    return errno == ENOENT || errno == ENOTDIR ? plain(404, "not found") : plain(403, "forbidden");
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return plain(403, "forbidden");
  const auto size = static_cast<std::uint64_t>(st.st_size);

  AssetResponse r;
  r.headers = {{"Content-Type", std::string(content_type_for(rel.filename().string()))},
               {"Accept-Ranges", "bytes"}};
  Range rg{0, size ? size - 1 : 0};
  RangeKind kind = range ? parse_range(*range, size, rg) : RangeKind::none;
  if (kind == RangeKind::unsatisfiable) {
    r.status = 416;
    r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    return r;
  }
  std::uint64_t length = size;
  std::uint64_t offset = 0;
  if (kind == RangeKind::one) {
    r.status = 206;
    offset = rg.first;
    length = rg.last - rg.first + 1;
    r.headers.emplace_back("Content-Range",
                           "bytes " + std::to_string(rg.first) + "-" + std::to_string(rg.last) + "/" + std::to_string(size));
  }
  r.headers.emplace_back("Content-Length", std::to_string(length));
  if (!head && length > 0 && !read_exact(fd.get(), offset, length, r.body)) return plain(500, "read failed");
  return r;
}

}  // namespace qm::desktop
