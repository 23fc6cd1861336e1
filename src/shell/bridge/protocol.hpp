#pragma once
// What the two hosts share of the page's channel: the one queue through which
// every answer and every event leaves on the main thread, how a call's text
// is read, and the answer's envelope. The window sends the envelope as a
// message reply and an event through a script function; the stdio host
// writes both as lines (docs/bridge.md, docs/architecture.md).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "dispatch/commands.hpp"

namespace qm::bridge {

// First in, first out, from any thread to the host's main thread. Answers and
// events both take it, so the page sees them in the order the back end made
// them.
class MainQueue {
 public:
  // `wake` runs on the posting thread when work arrives and no run is due
  // yet; the host then calls run_pending() on its main thread (the window
  // through an idle source). Without one, the host waits in wait_until().
  explicit MainQueue(std::function<void()> wake = nullptr);

  void post(std::function<void()> f);

  // Runs everything queued before the call, oldest first. What is posted
  // meanwhile waits for the next run, which it asks for by itself.
  void run_pending();

  // Until something is queued; false when `deadline` passed first.
  bool wait_until(std::chrono::steady_clock::time_point deadline);

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> items_;
  bool due_ = false;  // a wake is out and its run has not started
};

// A call as both hosts read it: a JSON object with a string `cmd` and
// `args` (missing or null: an empty object).
struct Call {
  std::string cmd;
  Json args;
};

enum class CallProblem { not_json, not_an_object, no_command };

struct ReadCall {
  Json id = nullptr;  // the object's "id", for a host that echoes it
  std::optional<Call> call;
  CallProblem problem = CallProblem::not_json;
  std::string parse_error;  // for not_json: the reader's own text
};

ReadCall read_call(std::string_view text);

// {"ok": true, "value": ...} or {"ok": false, "error": "..."}, after "id"
// when one is given.
Json envelope(const Answer& answer, const Json* id = nullptr);

// {"event": ..., "payload": ...}
Json event_message(std::string_view event, Json payload);

// A responder whose answer goes through `queue` to `deliver` on the main
// thread, behind the events made before it. Only the first answer counts.
Responder queued_responder(MainQueue& queue, std::function<void(const Answer&)> deliver);

}  // namespace qm::bridge
