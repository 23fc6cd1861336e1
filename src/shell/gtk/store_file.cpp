#include "shell/gtk/store_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qm::desktop {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int e) { return std::strerror(e); }

constexpr std::string_view temp_marker = ".tmp-";

}  // namespace

bool valid_store_name(std::string_view name) {
  constexpr std::string_view suffix = ".json";
  if (name.size() <= suffix.size() || name.size() > 255) return false;
  if (name.substr(name.size() - suffix.size()) != suffix) return false;
  for (unsigned char c : name) {
    if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
  }
  return true;
}

Result<StoreFileRead> read_store_file(const fs::path& path) {
  StoreFileRead out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return out;
    return err("failed to read store file " + path.filename().string() + ": " + errno_text(errno));
  }
  struct stat st {};
  std::string text;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular) {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int e = errno;
        ::close(fd);
        return err("failed to read store file " + path.filename().string() + ": " + errno_text(e));
      }
      if (n == 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!regular) return err("failed to read store file " + path.filename().string() + ": not a regular file");

  auto parsed = json::parse(text);
  if (parsed && parsed->is_object()) {
    out.kind = StoreFileRead::Kind::loaded;
    out.data = std::move(parsed).value();
    return out;
  }
  // Keep the bytes for whoever wants to look at them, and start afresh.
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  fs::path aside = path;
  aside += ".corrupt-" + std::to_string(stamp);
  std::error_code ec;
  for (int i = 1; fs::exists(aside, ec); ++i) {
    aside = path;
    aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(i);
  }
  fs::rename(path, aside, ec);
  if (ec) return err("failed to move aside store file " + path.filename().string() + ": " + ec.message());
  out.kind = StoreFileRead::Kind::moved_aside;
  out.moved_to = aside;
  return out;
}

Status write_store_file(const fs::path& path, std::string_view text) {
  static std::atomic<unsigned> counter{0};
  fs::path tmp = path;
  tmp += std::string(temp_marker) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const std::string name = path.filename().string();

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return err("failed to write store file " + name + ": " + errno_text(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return err("failed to write store file " + name + ": " + errno_text(e));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return err("failed to write store file " + name + ": " + errno_text(e));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return err("failed to write store file " + name + ": " + errno_text(e));
  }
  // The rename itself must reach the disk too.
  int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ok_status();
}

void remove_stale_temporaries(const fs::path& path) {
  const std::string prefix = path.filename().string() + std::string(temp_marker);
  std::error_code ec;
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.rfind(prefix, 0) == 0) fs::remove(it->path(), ec);
  }
}

}  // namespace qm::desktop
