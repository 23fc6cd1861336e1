#include "support/peersim.hpp"

#include "support/wait.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qm::test {
namespace {

// The simulator makes a CA and a certificate with openssl before it is
// ready; on a loaded machine that can take a few seconds. Like every wait
// of the tests, the limit is the one that only a real fault reaches.
constexpr std::chrono::milliseconds ready_limit = wait_limit;
// Control calls are local and quick; the limits only stop a wedged simulator
// from holding a test forever. A call may itself wait for the program (the
// event stream's ws_wait, up to the wait limit), so the whole call gets more.
constexpr long control_connect_timeout_ms = std::chrono::milliseconds(wait_limit).count();
constexpr long control_timeout_ms = std::chrono::milliseconds(wait_limit + std::chrono::seconds(30)).count();
// After its input closes the simulator ends at once; these are the margins
// before it is terminated, then killed.
constexpr std::chrono::milliseconds exit_on_eof_limit = wait_limit;
constexpr std::chrono::milliseconds exit_on_term_limit{10'000};

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("peersim: " + what); }

std::size_t append(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

Peersim::Peersim(std::vector<std::string> args) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) fail("pipe failed");
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    fail("pipe failed");
  }
  std::vector<std::string> words{"python3", QM_PEERSIM};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 onto 0 and 1 clears close-on-exec there; every other end of the
  // pipes closes in the child, so our closing stdin is its end of input.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  stdin_fd_ = in[1];
  stdout_fd_ = out[0];
  if (rc != 0) {
    pid_ = -1;
    close(stdin_fd_);
    close(stdout_fd_);
    fail("cannot start python3");
  }
  try {
    read_ready_line(ready_limit);
  } catch (...) {
    stop();
    throw;
  }
}

Peersim::~Peersim() { stop(); }

void Peersim::read_ready_line(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  std::string line;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      fail("no ready line within " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
           " s");
    }
    pollfd p{stdout_fd_, POLLIN, 0};
    int n = poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("poll failed");
    if (n == 0) continue;
    char buf[4096];
    ssize_t got = read(stdout_fd_, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) fail("it ended before it was ready (see its lines on stderr)");
    line.append(buf, static_cast<std::size_t>(got));
  }
  line.resize(line.find('\n'));
  auto ready = json::parse(line);
  if (!ready || !ready->is_object() || ready->value("ready", false) != true) fail("unexpected ready line: " + line);
  try {
    ca_path_ = ready->at("ca_cert").get<std::string>();
    control_port_ = ready->at("control").get<int>();
    for (auto& [name, port] : ready->at("peers").items()) ports_.emplace(name, port.get<int>());
  } catch (const Json::exception&) {
    fail("unexpected ready line: " + line);
  }
  std::ifstream file(ca_path_);
  std::stringstream text;
  text << file.rdbuf();
  ca_pem_ = text.str();
  if (ca_pem_.empty()) fail("cannot read the CA at " + ca_path_);
}

int Peersim::port(std::string_view peer) const {
  auto it = ports_.find(peer);
  if (it == ports_.end()) fail("no peer named " + std::string(peer));
  return it->second;
}

std::string Peersim::url(std::string_view peer) const { return "https://127.0.0.1:" + std::to_string(port(peer)); }

int Peersim::script(const Json& rule) { return control("POST", "/script", json::dump(rule)).at("id").get<int>(); }

int Peersim::release(int id, bool open) const {
  return control("POST", "/script/release", json::dump(Json{{"id", id}, {"open", open}})).at("released").get<int>();
}

Peersim::Hold Peersim::hold(Json rule) const {
  rule["hold"] = true;
  return Hold(*this, control("POST", "/script", json::dump(rule)).at("id").get<int>());
}

Peersim::Hold::~Hold() {
  if (!sim_) return;
  try {
    sim_->release(id_, true);
  } catch (const std::exception&) {
    // Gone with a clear() already, or the simulator has ended.
  }
}

void Peersim::clear() {
  control("DELETE", "/script");
  control("DELETE", "/requests");
}

Json Peersim::requests(std::string_view peer) const {
  // Peer names are plain words; nothing here needs encoding.
  return control("GET", peer.empty() ? "/requests" : "/requests?peer=" + std::string(peer));
}

bool Peersim::wait_for_requests(std::string_view peer, std::string_view prefix, std::size_t n) const {
  return wait_until([&] {
    std::size_t seen = 0;
    for (const auto& r : requests(peer)) seen += r.value("path", std::string()).starts_with(prefix);
    return seen >= n;
  });
}

Json Peersim::call_peer(std::string_view peer, const Json& body) const {
  return control("POST", "/peer?peer=" + std::string(peer), json::dump(body));
}

Json Peersim::control(const char* method, const std::string& target, const std::string& body) const {
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  CURL* easy = curl_easy_init();
  if (easy == nullptr) fail("curl_easy_init failed");
  std::string url = "http://127.0.0.1:" + std::to_string(control_port_) + target;
  std::string answer;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXY, "");  // loopback, whatever the environment says
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, control_connect_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, control_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  if (!body.empty()) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  CURLcode code = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  std::string call = std::string(method) + " " + target;
  if (code != CURLE_OK) fail(call + ": " + curl_easy_strerror(code));
  auto parsed = json::parse(answer);
  if (status != 200) {
    std::string why = parsed && parsed->is_object() ? parsed->value("error", answer) : answer;
    fail(call + " answered " + std::to_string(status) + ": " + why);
  }
  if (!parsed) fail(call + " answered a malformed body");
  return std::move(parsed).value();
}

bool Peersim::wait_exit(std::chrono::milliseconds limit, int& status) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool Peersim::stop() {
  if (pid_ <= 0) return false;
  close(stdin_fd_);
  stdin_fd_ = -1;
  int status = 0;
  bool by_itself = wait_exit(exit_on_eof_limit, status);
  if (!by_itself) {
    kill(pid_, SIGTERM);
    if (!wait_exit(exit_on_term_limit, status)) {
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  close(stdout_fd_);
  stdout_fd_ = -1;
  pid_ = -1;
  return by_itself && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qm::test
