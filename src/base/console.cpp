#include "base/console.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace qm {
namespace {
std::mutex& out_mutex() {
  static auto* m = new std::mutex();
  return *m;
}

void write_line(std::FILE* f, std::string_view line) {
  std::string s(line);
  s.push_back('\n');
  std::lock_guard lock(out_mutex());
  std::fwrite(s.data(), 1, s.size(), f);
  std::fflush(f);
}
}  // namespace

void console_out(std::string_view line) { write_line(stdout, line); }
void console_err(std::string_view line) { write_line(stderr, line); }

}  // namespace qm
