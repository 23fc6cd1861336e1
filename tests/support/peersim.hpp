#pragma once
// Runs tools/peersim for one test: starts it, waits for its ready line, and
// talks to its control endpoint. The process ends with the object.
//
//   qm::test::Peersim sim;
//   sim.script({{"peer", "analytics"}, {"status", 500}, {"times", 1}});
//   ... point the code under test at sim.url("analytics"), trusting sim.ca_pem() ...
//   qm::Json seen = sim.requests("analytics");
//
// A rule with "hold": true keeps the requests it matches unanswered until
// release(id): the test makes something happen while a request is on its way,
// then lets the answer go.
//
//   auto held = sim.hold({{"peer", "ddragon"}, {"path", "/api/versions.json"}});
//   ASSERT_TRUE(sim.wait_for_requests("ddragon", "/api/versions.json"));
//   ... what must happen meanwhile ...
//   held.release();
//
// Failures (no ready line within the wait limit, a control call refused)
// throw std::runtime_error, which GoogleTest reports as a failure of the test.
#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "json/json.hpp"

namespace qm::test {

class Peersim {
 public:
  class Hold;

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
  // Lets the requests held by the rule `id` (one with "hold") go on; later
  // matches are held again unless `open` (then the rule holds no more).
  // Answers how many were let go.
  int release(int id, bool open = false) const;
  // Adds `rule` with "hold": true; it is opened for good when the Hold goes.
  Hold hold(Json rule) const;
  // Removes every scripted answer (answering the requests they hold) and
  // empties the request log.
  void clear();
  // The request log of one peer, or of all peers when `peer` is empty.
  Json requests(std::string_view peer = {}) const;
  // Waits (up to the tests' one wait limit) until `peer` has received at
  // least `n` requests whose target starts with `prefix`; false when it has
  // not by then.
  bool wait_for_requests(std::string_view peer, std::string_view prefix = "/", std::size_t n = 1) const;
  // A control call to one peer (POST /peer?peer=NAME): its answer, or a
  // throw when the peer refuses it.
  Json call_peer(std::string_view peer, const Json& body) const;

  // Closes the simulator's input and waits for it to end (terminating it
  // when it does not). True when it ended by itself with status 0.
  bool stop();

 private:
  Json control(const char* method, const std::string& target, const std::string& body = {}) const;
  bool wait_exit(std::chrono::milliseconds limit, int& status);
  void read_ready_line(std::chrono::milliseconds limit);

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  std::string ca_pem_;
  std::string ca_path_;
  int control_port_ = 0;
  std::map<std::string, int, std::less<>> ports_;
};

// A holding rule that is opened for good when it goes out of scope, so that
// a test that fails half-way leaves nobody waiting on a held answer. Declare
// it after whatever waits for the answer (a future), so it goes first.
class Peersim::Hold {
 public:
  Hold(const Peersim& sim, int id) : sim_(&sim), id_(id) {}
  Hold(Hold&& o) noexcept : sim_(std::exchange(o.sim_, nullptr)), id_(o.id_) {}
  Hold& operator=(Hold&&) = delete;
  ~Hold();

  int id() const { return id_; }
  // The requests held now go on (and, with `open`, every later one);
  // answers how many.
  int release(bool open = false) { return sim_->release(id_, open); }

 private:
  const Peersim* sim_;
  int id_;
};

}  // namespace qm::test
