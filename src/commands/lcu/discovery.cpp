// Finding the League client. Under Wine its user-interface process shows in
// /proc with the Windows command line as its arguments and a kernel name cut
// to 15 bytes ("LeagueClientUx."), so both the name and the base name of the
// first argument are looked at.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "commands/lcu/lcu_internal.hpp"

namespace qm {
namespace {

constexpr std::string_view client_marker = "LeagueClientUx";
constexpr std::string_view port_prefix = "--app-port=";
constexpr std::string_view token_prefix = "--remoting-auth-token=";
// A command line longer than this is not a League client's and is not read
// further (the kernel allows up to 2 MiB).
constexpr std::size_t max_cmdline_bytes = 256 * 1024;

// The whole file, up to `limit` bytes; nothing when it cannot be read.
bool read_small_file(const std::string& path, std::string& out, std::size_t limit) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() >= limit) break;
  }
  ::close(fd);
  return ok;
}

std::optional<pid_t> pid_of(const char* name) {
  if (*name == '\0') return std::nullopt;
  long v = 0;
  for (const char* p = name; *p; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    v = v * 10 + (*p - '0');
    if (v > 0x7fffffff) return std::nullopt;
  }
  return static_cast<pid_t>(v);
}

// Reads one process; false when it has gone or cannot be read.
bool read_process(const std::string& dir, ProcessEntry& entry, std::string& scratch) {
  if (!read_small_file(dir + "/comm", scratch, 256)) return false;
  while (!scratch.empty() && scratch.back() == '\n') scratch.pop_back();
  entry.name = json::lossy_utf8(scratch);

  if (!read_small_file(dir + "/cmdline", scratch, max_cmdline_bytes)) return false;
  entry.args.clear();
  std::size_t start = 0;
  while (start < scratch.size()) {
    std::size_t end = scratch.find('\0', start);
    if (end == std::string::npos) end = scratch.size();
    entry.args.push_back(json::lossy_utf8(std::string_view(scratch).substr(start, end - start)));
    start = end + 1;
  }
  return true;
}

std::string_view base_name(std::string_view path) {
  auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

void ProcessTable::refresh() {
  std::unordered_set<pid_t> seen;
  seen.reserve(processes_.size() + 64);
  std::string scratch;
  if (DIR* d = ::opendir(root_.c_str())) {
    const std::string root = root_.string();
    while (dirent* e = ::readdir(d)) {
      auto pid = pid_of(e->d_name);
      if (!pid) continue;
      ProcessEntry& entry = processes_[*pid];
      if (read_process(root + "/" + e->d_name, entry, scratch)) {
        seen.insert(*pid);
      } else {
        processes_.erase(*pid);
      }
    }
    ::closedir(d);
  }
  std::erase_if(processes_, [&](const auto& kv) { return !seen.contains(kv.first); });
}

std::optional<std::uint16_t> parse_lcu_port(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned long>(c - '0');
    if (v > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(v);
}

std::optional<LcuCredentials> credentials_from_process(const ProcessEntry& p) {
  if (p.args.empty()) return std::nullopt;
  const bool named = p.name.find(client_marker) != std::string::npos ||
                     base_name(p.args.front()).find(client_marker) != std::string_view::npos;
  if (!named) return std::nullopt;

  std::optional<std::uint16_t> port;
  std::optional<std::string> token;
  bool port_seen = false;
  for (const auto& arg : p.args) {
    if (!port_seen && starts_with(arg, port_prefix)) {
      // Only the first such argument counts, whether or not it parses.
      port_seen = true;
      port = parse_lcu_port(std::string_view(arg).substr(port_prefix.size()));
    } else if (!token && starts_with(arg, token_prefix)) {
      token = arg.substr(token_prefix.size());
    }
  }
  if (!port || !token) return std::nullopt;
  return LcuCredentials{*port, std::move(*token)};
}

bool probe_loopback_port(std::uint16_t port, std::chrono::milliseconds timeout) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    connected = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      int rc = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
      if (rc < 0 && errno == EINTR) continue;
      if (rc == 1) {
        int error = 0;
        socklen_t len = sizeof error;
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
      }
      break;
    }
  }
  ::close(fd);
  return connected;
}

std::optional<LcuCredentials> discover_lcu(ProcessTable& table, const std::optional<LcuCredentials>& cached,
                                           const DiscoveryOptions& options) {
  if (cached && probe_loopback_port(cached->port, options.probe_timeout)) return cached;
  table.refresh();
  for (const auto& [pid, entry] : table.processes()) {
    if (options.accept && !options.accept(pid, entry)) continue;
    if (auto found = credentials_from_process(entry)) return found;
  }
  return std::nullopt;
}

}  // namespace qm
