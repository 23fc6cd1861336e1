#pragma once
// What the real-window tests on a session share: tools/peersim/launch.py
// --no-window (the simulated peers and their settings file, a session's steps
// played when asked, one JSON order a line, and the simulator's control port
// for what a test reads on the peers' side: the request log, a peer's state),
// and the screens kept on failure.
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/window_harness.hpp"

namespace qm::test {

class SessionLauncher {
 public:
  explicit SessionLauncher(const fs::path& session) {
    int to_child[2], from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    err_ = make_temp_dir("launch") / "stderr";
    const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const fs::path launcher = fs::path(QM_SOURCE_DIR) / "tools/peersim/launch.py";
    std::vector<std::string> argv = {"/usr/bin/python3", launcher.string(), session.string(), "--no-window", "--quiet"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      ::dup2(err, 2);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    ::close(err);
    in_ = to_child[1];
    out_ = ::fdopen(from_child[0], "r");
    auto ready = read_line();
    if (!ready || !ready->contains("ready")) throw std::runtime_error("the launcher did not start: " + read_file(err_));
    ready_ = *ready;
  }
  SessionLauncher(const SessionLauncher&) = delete;
  SessionLauncher& operator=(const SessionLauncher&) = delete;
  ~SessionLauncher() {
    ::close(in_);  // the launcher ends its peers and itself when its input closes
    if (out_) std::fclose(out_);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    std::error_code ec;
    fs::remove_all(err_.parent_path(), ec);
  }

  std::string settings() const { return ready_["settings"].get<std::string>(); }
  int control() const { return ready_["control"].get<int>(); }

  // Plays one step of the session by its name, or one given inline.
  void play(const std::string& name) { order({{"play", name}}); }
  void play_inline(const Json& step) { order({{"step", step}}); }

  // The request log of one peer, oldest first (docs/peersim.md, "The request log").
  Json requests(const std::string& peer) {
    auto r = http_json("GET", control_url("/requests?peer=" + peer), nullptr);
    if (!r || !r->is_array()) throw std::runtime_error("no request log from peersim");
    return *r;
  }
  // A control call of one peer, e.g. {"action": "get"} for the client's state.
  Json peer(const std::string& name, const Json& body) {
    auto r = http_json("POST", control_url("/peer?peer=" + name), &body);
    if (!r) throw std::runtime_error("peersim did not answer the control call");
    return *r;
  }

 private:
  std::string control_url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(control()) + path;
  }
  void order(const Json& o) {
    const std::string line = json::dump(o) + "\n";
    if (::write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) throw std::runtime_error("launcher gone");
    auto answer = read_line();
    if (!answer || !(*answer)["ok"].get<bool>()) {
      throw std::runtime_error("the launcher refused " + line + ": " + (answer ? json::dump(*answer) : read_file(err_)));
    }
  }
  std::optional<Json> read_line() {
    char* line = nullptr;
    size_t cap = 0;
    ssize_t n = ::getline(&line, &cap, out_);
    std::string text = n > 0 ? std::string(line, static_cast<size_t>(n)) : std::string();
    std::free(line);
    auto parsed = json::parse(text);
    if (!parsed) return std::nullopt;
    return std::move(parsed).value();
  }

  pid_t pid_ = -1;
  int in_ = -1;
  FILE* out_ = nullptr;
  fs::path err_;
  Json ready_;
};

inline std::string base64_decode(const std::string& in) {
  std::string out;
  int bits = 0, value = 0;
  for (char c : in) {
    const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = c ? std::strchr(table, c) : nullptr;
    if (!at) continue;  // padding and line breaks
    value = (value << 6) | static_cast<int>(at - table);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xff));
    }
  }
  return out;
}

// Keeps the X screen and the page as the web view draws it (which the screen
// may not show yet) in the build's test-artifacts folder, as
// <prefix>-<test>-<name>.png and .page.png; answers the screen's file.
inline fs::path keep_screens(Window& window, const std::string& prefix, const std::string& name) {
  const fs::path dir = QM_ARTIFACTS;
  fs::create_directories(dir);
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const fs::path shot = dir / (prefix + "-" + test + "-" + name + ".png");
  run_capture("DISPLAY=" + x_server().display() + " import -window root " + shot.string());
  fs::path page = shot;
  page.replace_extension(".page.png");
  if (auto r = http_json("GET", window.driver_session_url() + "/screenshot", nullptr); r && (*r)["value"].is_string()) {
    write_file(page, base64_decode((*r)["value"].get<std::string>()));
  }
  return shot;
}

}  // namespace qm::test
