#pragma once
// Drives the real desktop program in tests: a private X server (Xvfb, found
// by its pid and the display it reports, never a fixed one), the program
// with a temporary data folder, and WebKitWebDriver attached to its window.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "json/json.hpp"
#include "shell/page_clock.hpp"
#include "support/wait.hpp"

extern char** environ;

namespace qm::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline fs::path make_temp_dir(const std::string& tag) {
  std::string tmpl = (fs::temp_directory_path() / ("qm-" + tag + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

// A port for the program's inspector or the driver, free when chosen. It is
// drawn below the kernel's range for outgoing connections (32768 and up),
// where every test's connections to its peers take their ports: a port from
// that range can be taken by one of them before the program binds it.
inline int free_port() {
  static std::mt19937 draw{std::random_device{}()};
  std::uniform_int_distribution<int> below_outgoing(20000, 32767);
  for (int tries = 0; tries < 200; ++tries) {
    const int port = below_outgoing(draw);
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (free) return port;
  }
  throw std::runtime_error("no free port below 32768");
}

// A child process with its own environment; output goes to files.
class Process {
 public:
  Process() = default;
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& env_changes,
          const fs::path& out_file, const fs::path& err_file, int extra_fd = -1) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      auto eq = kv.find('=');
      if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : env_changes) {
      if (v) {
        env[k] = *v;
      } else {
        env.erase(k);
      }
    }
    std::vector<std::string> env_text;
    for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    for (auto& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_copy = argv;
    for (auto& s : argv_copy) args.push_back(s.data());
    args.push_back(nullptr);

    // Everything the child needs is prepared before the fork: after it,
    // only system calls.
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // Its own process group, so the program's helper processes go with it;
      // and it ends when the test program does, however that ends.
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (extra_fd >= 0) ::dup2(extra_fd, 3);
      ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
    ::close(in);
    ::close(out);
    ::close(err);
    if (pid_ <= 0) throw std::runtime_error("cannot start " + argv[0]);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& o) noexcept : pid_(o.pid_), status_(o.status_) { o.pid_ = -1; }
  Process& operator=(Process&& o) noexcept {
    std::swap(pid_, o.pid_);
    std::swap(status_, o.status_);
    return *this;
  }
  ~Process() { stop(); }

  pid_t pid() const { return pid_; }

  // The exit status (WEXITSTATUS, or 128 + signal), or nothing on time-out.
  std::optional<int> wait_for(std::chrono::milliseconds limit) {
    if (status_) return status_;
    if (pid_ <= 0) return std::nullopt;
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int st = 0;
      pid_t r = ::waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        ::kill(-pid_, SIGKILL);  // helpers left in its group
        return status_;
      }
      if (std::chrono::steady_clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
  }

  void signal(int sig) {
    if (pid_ > 0 && !status_) ::kill(pid_, sig);
  }

  // Asks politely, and only a program that has not ended within the
  // generous limit is killed.
  void stop() {
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGTERM);
    if (!wait_for(wait_limit)) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      wait_for(wait_limit);
    }
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// One Xvfb for a whole test program.
class XServer {
 public:
  XServer() {
    dir_ = make_temp_dir("xvfb");
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    // -noreset: an X server resets when its last client leaves, and a client
    // that connects during the reset is refused; a restarting program leaves
    // before its successor connects.
    proc_ = Process({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}, {},
                    dir_ / "out", dir_ / "err", fds[1]);
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start: " + read_file(dir_ / "err"));
    display_ = ":" + number;
  }
  ~XServer() {
    proc_.stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& display() const { return display_; }

 private:
  fs::path dir_;
  Process proc_;
  std::string display_;
};

inline XServer& x_server() {
  static XServer x;  // stopped when the test program exits
  return x;
}

// Runs a command line to completion and returns its standard output.
inline std::string run_capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

struct Rgb {
  int r, g, b;
};

// Photographs the whole screen into `shot` and reads the pixel at (x, y).
inline std::optional<Rgb> screen_pixel(const std::string& shot, int x, int y) {
  run_capture("DISPLAY=" + x_server().display() + " import -window root " + shot);
  const std::string out = run_capture("convert " + shot + " -crop 1x1+" + std::to_string(x) + "+" +
                                      std::to_string(y) + " -depth 8 txt:-");
  std::smatch m;
  if (!std::regex_search(out, m, std::regex(R"(\((\d+),(\d+),(\d+)\))"))) return std::nullopt;
  return Rgb{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

// What the page paints reaches the X server some frames after the page's own
// events, later still on a busy machine: the screen is read again until `ok`
// holds or the time is up. The last reading is returned ({-1,-1,-1} if none).
inline Rgb screen_pixel_until(const std::string& shot, int x, int y, const std::function<bool(const Rgb&)>& ok,
                              std::chrono::milliseconds limit = wait_limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  Rgb last{-1, -1, -1};
  for (;;) {
    if (auto p = screen_pixel(shot, x, y)) last = *p;
    if ((last.r >= 0 && ok(last)) || std::chrono::steady_clock::now() > deadline) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// Runs `command` on the test's X server; answers what it printed.
inline std::string on_display(const std::string& command) {
  return run_capture("DISPLAY=" + x_server().display() + " " + command + " 2>&1");
}

// One openbox for the whole test program, on the test's X server, with a
// configuration of its own; ready once it has claimed the screen.
class WindowManager {
 public:
  WindowManager() {
    dir_ = make_temp_dir("openbox");
    proc_ = Process({"/usr/bin/openbox", "--sm-disable"},
                    {{"DISPLAY", x_server().display()}, {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                     {"HOME", dir_.string()}},
                    dir_ / "out", dir_ / "err");
    if (!wait_until([] { return on_display("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; },
                    wait_limit, std::chrono::milliseconds(50))) {
      throw std::runtime_error("openbox did not start: " + read_file(dir_ / "err"));
    }
  }
  ~WindowManager() {
    proc_.stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  fs::path dir_;
  Process proc_;
};

inline void window_manager() {
  static WindowManager wm;  // ended when the test program exits
}

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// Member order of what the page sends back is the page's; compare without it.
inline nlohmann::json plain(const Json& j) { return nlohmann::json::parse(j.dump()); }

// ---- a minimal WebDriver client -----------------------------------------------

// A request's own limit lies beyond every wait the driver makes for a
// script (see script_limit): only a driver that is gone reaches it.
inline std::optional<Json> http_json(const std::string& method, const std::string& url, const Json* body,
                                     long timeout_ms = 120000) {
  CURL* c = curl_easy_init();
  std::string response, payload = body ? json::dump(*body) : std::string();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (body) curl_easy_setopt(c, CURLOPT_POSTFIELDS, payload.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* u) {
    static_cast<std::string*>(u)->append(p, s * n);
    return s * n;
  });
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &response);
  CURLcode rc = curl_easy_perform(c);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  if (rc != CURLE_OK) return std::nullopt;
  auto parsed = json::parse(response);
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

// How long the driver lets an asynchronous script run: past the page's own
// wait for an answer (wait_limit), so the page always says first.
inline constexpr std::chrono::milliseconds script_limit{90000};

// A wait on the window: every look costs the program, the driver and the page
// some of the machine they are waited on for, so it looks every 100 ms, not
// as often as it could.
inline bool window_wait(const std::function<bool()>& ok, std::chrono::milliseconds limit = wait_limit) {
  return wait_until(ok, limit, std::chrono::milliseconds(100));
}

struct WindowOptions {
  std::vector<std::string> extra_args;
  std::map<std::string, std::optional<std::string>> env;
  fs::path data_home;  // empty: a fresh temporary one
  bool drive = true;   // attach WebKitWebDriver
  fs::path program;    // empty: the program just built
  bool page_clock = false;  // the page's timers on the tests' clock (page_clock.hpp)
};

// The program under test, with a driver attached to its window.
class Window {
 public:
  using Config = WindowOptions;

  Window() : Window(WindowOptions()) {}
  explicit Window(Config cfg) {
    dir_ = make_temp_dir("window");
    data_home_ = cfg.data_home.empty() ? dir_ / "data" : cfg.data_home;
    fs::create_directories(data_home_);
    trace_ = dir_ / "first-call";
    // The ports are free when chosen, but another program on the machine can
    // take one before the program or the driver binds it (the inspector then
    // says so on stderr, or the driver ends, and no session can be made): the
    // start is tried again on other ports, a few times.
    for (int attempt = 1;; ++attempt) {
      if (start(cfg)) break;
      if (attempt == 3 || !port_taken()) {
        throw std::runtime_error("no WebDriver session: " + read_file(dir_ / "stderr"));
      }
      driver_ = Process();
      app_ = Process();
      // The next start must find what the first one would have: none of
      // what the program given up on wrote.
      fs::remove(trace_);
      for (const fs::path& d : {dir_ / "config", dir_ / "cache"}) fs::remove_all(d);
      if (cfg.data_home.empty()) {
        fs::remove_all(data_home_);
        fs::create_directories(data_home_);
      }
    }
    if (!cfg.drive) return;
    Json timeouts = {{"script", script_limit.count()}};
    http_json("POST", base() + "/session/" + session_ + "/timeouts", &timeouts);
    wait_until_page_ready();
  }

  ~Window() { end(); }

 private:
  // Starts the program and, when it is driven, its driver and a session;
  // false when no session could be made.
  bool start(const Config& cfg) {
    const int inspector = free_port();
    std::vector<std::string> argv = {cfg.program.empty() ? std::string(QM_DESKTOP_BIN) : cfg.program.string()};
    if (cfg.drive) argv.push_back("--automation");
    argv.push_back("--test-hooks");
    if (cfg.page_clock) {
      write_file(dir_ / "page-clock.js", page_clock_script);
      argv.push_back("--test-page-script=" + (dir_ / "page-clock.js").string());
    }
    for (const auto& a : cfg.extra_args) argv.push_back(a);
    std::map<std::string, std::optional<std::string>> env = {
        {"DISPLAY", x_server().display()},
        {"XDG_DATA_HOME", data_home_.string()},
        {"XDG_CONFIG_HOME", (dir_ / "config").string()},
        {"XDG_CACHE_HOME", (dir_ / "cache").string()},
        {"NO_AT_BRIDGE", "1"},
        {"QUILLMERE_TRACE_FIRST_CALL", trace_.string()},
        {"WEBKIT_INSPECTOR_SERVER", "127.0.0.1:" + std::to_string(inspector)},
        {"QUILLMERE_SETTINGS", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
    };
    for (const auto& [k, v] : cfg.env) env[k] = v;
    app_ = Process(argv, env, dir_ / "stdout", dir_ / "stderr");
    if (!cfg.drive) return true;

    port_ = free_port();
    driver_ = Process({"/usr/bin/WebKitWebDriver", "--port=" + std::to_string(port_),
                       "--target=127.0.0.1:" + std::to_string(inspector)},
                      {{"DISPLAY", x_server().display()}}, dir_ / "driver.out", dir_ / "driver.err");
    Json caps = {{"capabilities", {{"alwaysMatch", {{"webkitgtk:browserOptions", Json::object()}}}}}};
    // One request may take long on a loaded machine; one given up on still
    // makes its session in the program, which then refuses a second. So
    // each waits as long as the driver may, and a refusal (the driver not
    // listening yet) is asked again.
    wait_until(
        [&] {
          // Checked first: a session asked through a port that another
          // program holds may wait as long as the request may.
          if (app_.wait_for(0ms).has_value() || port_taken()) return true;
          auto r = http_json("POST", base() + "/session", &caps);
          if (r && r->contains("value") && (*r)["value"].contains("sessionId")) {
            session_ = (*r)["value"]["sessionId"].get<std::string>();
            return true;
          }
          return false;
        },
        wait_limit, 100ms);
    return !session_.empty();
  }

  bool port_taken() {
    return read_file(dir_ / "stderr").find("Failed to start remote inspector server") != std::string::npos ||
           driver_.wait_for(0ms).has_value();
  }

 public:
  // Ends the program and its driver, as the destructor would: a test that
  // removes the program's data folder ends it first, since the program keeps
  // writing its stores there until it has ended.
  void end() {
    if (ended_) return;
    ended_ = true;
    if (::testing::Test::HasFailure()) {
      // What the program and the driver said, for the failure at hand.
      std::cerr << "---- program stderr\n" << read_file(dir_ / "stderr") << "---- program stdout\n"
                << read_file(dir_ / "stdout") << "---- driver\n" << read_file(dir_ / "driver.err")
                << read_file(dir_ / "driver.out") << "----\n";
    }
    if (!session_.empty() && !app_.wait_for(0ms)) http_json("DELETE", base() + "/session/" + session_, nullptr);
    driver_.stop();
    app_.stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  Process& process() { return app_; }
  // The WebDriver session's address, for calls the helpers here do not make.
  std::string driver_session_url() const { return base() + "/session/" + session_; }
  const fs::path& data_home() const { return data_home_; }
  fs::path app_data() const { return data_home_ / "com.varnel.quillmere"; }
  const fs::path& dir() const { return dir_; }
  std::string stdout_text() const { return read_file(dir_ / "stdout"); }
  std::string stderr_text() const { return read_file(dir_ / "stderr"); }
  std::string first_call_trace() const { return read_file(trace_); }

  // Waits until the page's own first bridge call has reached the program.
  bool wait_for_first_call() {
    return wait_until([&] { return !first_call_trace().empty(); });
  }

  // Closes the window from the driver (WebDriver's Close Window, which a
  // session's end sends to a browser the driver started): the driver asks
  // the web view itself to close.
  void close_from_driver() {
    if (session_.empty()) return;
    http_json("DELETE", base() + "/session/" + session_ + "/window", nullptr);
    session_.clear();
  }

  // Runs `script` in the page (it may return a value).
  Json exec(const std::string& script, Json args = Json::array()) {
    Json body = {{"script", script}, {"args", std::move(args)}};
    auto r = http_json("POST", base() + "/session/" + session_ + "/execute/sync", &body);
    if (!r) throw std::runtime_error("execute failed");
    return (*r)["value"];
  }

  // Runs `script` that ends by calling its last argument with the result.
  Json exec_async(const std::string& script, Json args = Json::array()) {
    Json body = {{"script", script}, {"args", std::move(args)}};
    auto r = http_json("POST", base() + "/session/" + session_ + "/execute/async", &body);
    if (!r) throw std::runtime_error("execute failed");
    return (*r)["value"];
  }

  // One call through the page's bridge protocol; the answer envelope
  // ({ok, value} or {ok: false, error}), or null when none came within the
  // generous limit.
  Json call(const std::string& cmd, Json args = Json::object()) {
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(wait_limit).count();
    return exec_async(std::string(call_script), Json::array({cmd, std::move(args), limit}));
  }

  // A call whose answer the page does not wait for (one that ends the
  // window, say): it is on its way once this returns.
  void send(const std::string& cmd, Json args = Json::object()) {
    Json body = {{"script", R"js(
      const [cmd, args] = arguments;
      document.dispatchEvent(new CustomEvent("quillmere:invoke",
        { detail: JSON.stringify({ id: Math.floor(Math.random() * 1e9), cmd, args }) }));
    )js"},
                 {"args", Json::array({cmd, std::move(args)})}};
    // The window may be gone before the driver answers.
    http_json("POST", base() + "/session/" + session_ + "/execute/sync", &body);
  }

  // Waits until the page has drawn `n` more frames: what it was given
  // before has been rendered (and its effects run) by then.
  void frames(int n = 2) {
    exec_async(R"js(
      const [n, done] = arguments;
      const step = (left) => (left === 0 ? done(true) : requestAnimationFrame(() => step(left - 1)));
      step(n);
    )js",
               Json::array({n}));
  }

  // The page's clock (WindowOptions::page_clock; page_clock.hpp): paused, it
  // moves only by tick(ms), which answers how many of the page's timers fired.
  void clock_pause() { exec("window.__qmClock.pause();"); }
  int clock_tick(double ms) { return exec("return window.__qmClock.tick(arguments[0]);", Json::array({ms})).get<int>(); }
  double clock_now() { return exec("return window.__qmClock.now();").get<double>(); }
  // When the first held timer asked for `delay` ms fires, on the page's clock.
  std::optional<double> clock_held(double delay) {
    Json at = exec("const t = window.__qmClock.held().find((t) => t.delay === arguments[0]); return t ? t.at : null;",
                   Json::array({delay}));
    if (!at.is_number()) return std::nullopt;
    return at.get<double>();
  }
  void clock_resume() { exec("window.__qmClock.resume();"); }
  bool clock_paused() { return exec("return !!window.__qmClock && window.__qmClock.paused();") == Json(true); }

  static constexpr std::string_view call_script = R"js(
    const [cmd, args, waitMs, done] = arguments;
    const id = Math.floor(Math.random() * 1e9);
    const timer = setTimeout(() => done(null), waitMs);
    document.addEventListener("quillmere:reply", function on(e) {
      const m = JSON.parse(e.detail);
      if (m.id !== id) return;
      document.removeEventListener("quillmere:reply", on);
      clearTimeout(timer);
      done(m.answer);
    });
    document.dispatchEvent(new CustomEvent("quillmere:invoke", { detail: JSON.stringify({ id, cmd, args }) }));
  )js";

 private:
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void wait_until_page_ready() {
    const bool ready = window_wait([&] {
      Json state = exec("return document.readyState;");
      return state == Json("complete");
    });
    if (!ready) throw std::runtime_error("the page did not finish loading: " + read_file(dir_ / "stderr"));
  }

  fs::path dir_, data_home_, trace_;
  Process app_, driver_;
  int port_ = 0;
  std::string session_;
  bool ended_ = false;
};

}  // namespace qm::test
