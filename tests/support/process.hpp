#pragma once
// A child process with pipes on its standard streams, for tests that drive a
// real program (the stdio host, the simulated peers).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/wait.hpp"

namespace qm::test {

class Child {
 public:
  // Starts `argv` with the extra environment `env` (name -> value; an empty
  // value removes the variable).
  Child(std::vector<std::string> argv, std::map<std::string, std::string> env = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void write(const std::string& text);
  void write_line(const std::string& line) { write(line + "\n"); }
  void close_stdin();

  // One line of standard output (without the line feed), or nothing when the
  // time runs out or the stream ends.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = wait_limit);
  // Everything on standard error so far (after exit: all of it).
  std::string stderr_text();

  // Waits for the exit; the exit code, 128+signal, or nothing on time-out.
  std::optional<int> wait(std::chrono::milliseconds timeout = wait_limit);
  void kill(int sig);
  pid_t pid() const { return pid_; }

 private:
  bool fill_stdout(std::chrono::steady_clock::time_point deadline);
  void drain_stderr();

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string out_buf_, err_buf_;
  bool out_eof_ = false;
  std::optional<int> status_;
};

// A fresh empty folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qm::test
