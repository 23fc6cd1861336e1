#pragma once
// Runs tools/peersim for one test: starts it, waits for its ready line, and
// talks to its control endpoint. The process ends with the object.
//
//   qm::test::Peersim sim;
//   sim.script({{"peer", "analytics"}, {"status", 500}, {"times", 1}});
//   ... point the code under test at sim.url("analytics"), trusting sim.ca_pem() ...
//   qm::Json seen = sim.requests("analytics");
//
// Failures (no ready line within 20 s, a control call refused) throw
// std::runtime_error, which GoogleTest reports as a failure of the test.
#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "json/json.hpp"

namespace qm::test {

class Peersim {
 public:
  // `args` are extra command-line flags, e.g. {"--peer", "analytics"}.
  explicit Peersim(std::vector<std::string> args = {});
  ~Peersim();
  Peersim(const Peersim&) = delete;
  Peersim& operator=(const Peersim&) = delete;

  // The run's test CA (PEM text), which signs every peer's certificate.
  const std::string& ca_pem() const { return ca_pem_; }
  // Its file; it is removed when the simulator stops.
  const std::string& ca_path() const { return ca_path_; }
  // Port and base address ("https://127.0.0.1:PORT") of a peer; throws for
  // a peer that is not running.
  int port(std::string_view peer) const;
  std::string url(std::string_view peer) const;
  int control_port() const { return control_port_; }

  // Adds a scripted answer (see docs/peersim.md); returns its id.
  int script(const Json& rule);
  // Removes every scripted answer and empties the request log.
  void clear();
  // The request log of one peer, or of all peers when `peer` is empty.
  Json requests(std::string_view peer = {}) const;
  // A control call to one peer (POST /peer?peer=NAME): its answer, or a
  // throw when the peer refuses it.
  Json call_peer(std::string_view peer, const Json& body) const;

  // Closes the simulator's input and waits for it to end (terminating it
  // when it does not). True when it ended by itself with status 0.
  bool stop();

 private:
  Json control(const char* method, const std::string& target, const std::string& body = {}) const;
  bool wait_exit(std::chrono::milliseconds limit, int& status);
  void read_ready_line(std::chrono::seconds limit);

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  std::string ca_pem_;
  std::string ca_path_;
  int control_port_ = 0;
  std::map<std::string, int, std::less<>> ports_;
};

}  // namespace qm::test
