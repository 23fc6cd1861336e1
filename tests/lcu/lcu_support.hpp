#pragma once
// What the League client tests share: a root made with the openssl tool (its
// key on disk, so the simulated client can be handed it), the simulated
// client with its control calls, and running a task to its end.
#include <openssl/rand.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <future>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "app/command_table.hpp"
#include "commands/lcu/lcu_internal.hpp"
#include "support/peersim.hpp"
#include "support/process.hpp"
#include "support/tls_server.hpp"
#include "support/wait.hpp"

namespace qm::test {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void openssl(const std::string& args) {
  const std::string cmd = "openssl " + args + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl failed: " + args.substr(0, args.find(' ')));
}

// A root CA in a folder of its own, and leaves it issues with a chosen life.
class CliRoot {
 public:
  explicit CliRoot(const std::string& name = "Quillmere LCU Test Root") {
    const auto d = dir_.path().string();
    openssl("req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + d + "/ca.key -out " + d +
            "/ca.pem -days 2 -subj '/CN=" + name + "' -addext basicConstraints=critical,CA:TRUE" +
            " -addext keyUsage=critical,keyCertSign,cRLSign");
    pem_ = read_file(dir_.path() / "ca.pem");
  }

  const std::string& pem() const { return pem_; }
  std::string cert_path() const { return (dir_.path() / "ca.pem").string(); }
  std::string key_path() const { return (dir_.path() / "ca.key").string(); }

  // A leaf for 127.0.0.1 valid for `days` from now (negative: already expired).
  CertAndKey issue(int days) const {
    const auto d = dir_.path().string();
    const std::string base = d + "/leaf" + std::to_string(++leaves_);
    std::ofstream(base + ".ext") << "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                                    "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n";
    openssl("req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + base + ".key -out " + base +
            ".csr -subj /CN=127.0.0.1");
    openssl("x509 -req -in " + base + ".csr -CA " + d + "/ca.pem -CAkey " + d + "/ca.key -set_serial " +
            std::to_string(1000 + leaves_) + " -days " + std::to_string(days) + " -extfile " + base +
            ".ext -out " + base + ".pem");
    return CertAndKey{read_file(base + ".pem"), read_file(base + ".key")};
  }

 private:
  TempDir dir_;
  std::string pem_;
  mutable int leaves_ = 0;
};

// A token no other test uses; never printed.
inline std::string fresh_token() {
  unsigned char bytes[12];
  RAND_bytes(bytes, sizeof bytes);
  return base64_encode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// The simulated League client of one test, signed by `root`.
class LcuPeer {
 public:
  explicit LcuPeer(const CliRoot& root, std::vector<std::string> extra = {}, std::string token = fresh_token())
      : token_(std::move(token)), sim_(args(root, std::move(extra), token_)) {}

  Peersim& sim() { return sim_; }
  const std::string& token() const { return token_; }

  Json call(const Json& body) {
    Json out = sim_.call_peer("lcu", body);
    if (out.is_object() && out.contains("token")) token_ = out["token"].get<std::string>();
    return out;
  }
  int port() { return call({{"action", "describe"}})["port"].get<int>(); }
  LcuCredentials credentials() { return LcuCredentials{static_cast<std::uint16_t>(port()), token_}; }

  void set_state(const Json& state) { call({{"action", "set"}, {"state", state}}); }
  Json state() { return call({{"action", "get"}}); }

  // The requests the client received with this method, oldest first.
  std::vector<Json> requests(const std::string& method = {}) {
    std::vector<Json> out;
    for (auto& r : sim_.requests("lcu")) {
      if (method.empty() || r["method"] == method) out.push_back(r);
    }
    return out;
  }

 private:
  static std::vector<std::string> args(const CliRoot& root, std::vector<std::string> extra, const std::string& token) {
    std::vector<std::string> a = {"--peer",        "lcu",          "--quiet", "--lcu-ca-cert", root.cert_path(),
                                  "--lcu-ca-key", root.key_path(), "--lcu-token", token};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }

  std::string token_;
  Peersim sim_;
};

inline std::string scenario(const std::string& name) {
  return std::string(QM_SOURCE_DIR) + "/tools/peersim/scenarios/" + name;
}

// Runs a task on a private loop to its end.
template <class T>
T run_task(rt::Task<T> task) {
  boost::asio::io_context io;
  std::optional<T> out;
  boost::asio::co_spawn(
      io, [&]() -> rt::Task<void> { out.emplace(co_await std::move(task)); }, boost::asio::detached);
  io.run();
  return std::move(*out);
}

// One command through the dispatcher, as the page calls it.
inline Answer call_command(App& app, const std::string& name, Json args = Json::object()) {
  auto p = std::make_shared<std::promise<Answer>>();
  auto f = p->get_future();
  if (!invoke_handler(app, Invocation{name, std::move(args), [p](Answer a) { p->set_value(std::move(a)); }})) {
    return Answer::failure(command_not_found(name));
  }
  return f.get();
}

// A report that closes a series in the stdio host: the game version, asked
// of a host that has none (the analytics peer, set as `ddragon_base_url`),
// fails and is reported under the command's name. Reports leave one by one
// in the order they were made, so once this one has arrived every report
// made before it has too.
inline constexpr const char* marker_command = "dd_get_version";
inline std::string marker_host(const Peersim& sim) { return sim.url("analytics"); }

// Drives quillmere-headless line by line: every line it writes is kept; calls
// wait for their own answer, and events and console lines are read in order.
class HeadlessHost {
 public:
  explicit HeadlessHost(std::map<std::string, std::string> env) : child_({QM_HEADLESS_BIN}, std::move(env)) {}

  Json call(const std::string& cmd, Json args = Json::object()) {
    const int id = ++ids_;
    child_.write_line(json::dump(Json{{"id", id}, {"cmd", cmd}, {"args", std::move(args)}}));
    for (;;) {
      auto line = next(wait_limit);
      if (!line) throw std::runtime_error("no answer to " + cmd);
      auto j = json::parse(*line);
      if (j && j->is_object() && j->contains("id") && (*j)["id"] == id) return *j;
    }
  }

  // Reads until a line equal to `wanted` arrives; false when it does not.
  bool wait_for(const std::string& wanted, std::chrono::milliseconds limit = wait_limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      for (; seen_ < lines_.size(); ++seen_) {
        if (lines_[seen_] == wanted) {
          ++seen_;
          return true;
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !next(left)) return false;
    }
  }

  // The next line that starts with `prefix`, or nothing within the limit.
  std::optional<std::string> next_with(const std::string& prefix, std::chrono::milliseconds limit = wait_limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      for (; seen_ < lines_.size(); ++seen_) {
        if (lines_[seen_].starts_with(prefix)) return lines_[seen_++];
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !next(left)) return std::nullopt;
    }
  }

  // The payload of the next champion-select update.
  std::string next_update(std::chrono::milliseconds limit = wait_limit) {
    auto line = next_with(R"({"event":"champ-select:update","payload":)", limit);
    if (!line) return "<none>";
    return json::dump((*json::parse(*line))["payload"]);
  }

  std::vector<std::string> finish() {
    child_.close_stdin();
    while (next(wait_limit)) {
    }
    child_.wait();
    return lines_;
  }
  std::string stderr_text() { return child_.stderr_text(); }

 private:
  std::optional<std::string> next(std::chrono::milliseconds limit) {
    auto line = child_.read_line(limit);
    if (line) lines_.push_back(*line);
    return line;
  }

  test::Child child_;
  int ids_ = 0;
  std::vector<std::string> lines_;
  std::size_t seen_ = 0;
};

}  // namespace qm::test
