#pragma once
// The League client event stream in parts: the frames, one session, and the
// supervisor that runs sessions back to back with its back-off. Each part
// takes what it reaches outside (the channel, REST reads, the clock, console
// and reports) as an argument, so tests can drive it without a client.
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/lcu_ws/snapshot.hpp"
#include "commands/lcu_ws/ws_channel.hpp"
#include "runtime/runtime.hpp"

namespace qm::lcu_ws {

inline constexpr std::string_view gameflow_phase_topic = "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase";
inline constexpr std::string_view session_topic = "OnJsonApiEvent_lol-champ-select_v1_session";
inline constexpr std::string_view pickable_topic = "OnJsonApiEvent_lol-champ-select_v1_pickable-champion-ids";
// In the order they are subscribed.
inline constexpr std::array<std::string_view, 3> topics = {gameflow_phase_topic, session_topic, pickable_topic};

inline constexpr std::string_view phase_without_string_text = "gameflow-phase event without string data";

// [5,"<topic>"]
std::string subscribe_frame(std::string_view topic);

bool is_match_phase(std::string_view phase);

// A text frame as the session sees it.
struct Frame {
  enum class Kind { not_json, not_event, event };
  Kind kind = Kind::not_event;
  std::string parse_error;  // not_json
  Json document;            // event
};
Frame read_frame(std::string_view text);

// What handling an event asks of the session beyond the snapshot change.
struct EventEffects {
  bool fetch_champ_select = false;    // the phase just became "ChampSelect"
  bool phase_without_string = false;  // console line and report, nothing changed
};
// Applies one event (an array whose first element is 8) to the working snapshot.
EventEffects apply_event(const Json& event, ChampSelectSnapshot& working);

// A GET on the League client's REST interface with the task's credentials.
using RestGet = std::function<rt::Task<Result<std::string>>(std::string path)>;
using Connect = std::function<rt::Task<Result<std::unique_ptr<WsChannel>>>()>;

// Gameflow session, champion-select session and pickable list, each GET
// awaited before the next; a failed one or a body that is not JSON skips
// its step without a word.
rt::Task<void> fetch_champ_select_snapshot(const RestGet& get, ChampSelectSnapshot& snapshot);

// Console line and analytics, replaceable in tests.
struct WsDiagnostics {
  std::function<void(std::string_view line)> line;                                  // standard error
  std::function<void(std::string_view stage, std::string_view message)> report_ws;  // report_lcu_ws_error
  std::function<void(std::string_view scope, std::string_view message)> report;     // report_error
  static WsDiagnostics standard();
};

struct SessionContext {
  App& app;
  ChampSelectGeneration generation;
  Connect connect;
  RestGet get;
  WsDiagnostics diagnostics;
};

// How a session ended: normally (the stream ended) or at a stage with a
// message. A stream the client closed or ended is part of its life (it
// restarts, it quits), and so is a client that cannot tell its phase yet
// (it is starting): told on the console, never reported.
struct SessionEnd {
  bool normal = false;
  std::string stage;
  std::string message;
  bool closed_by_server = false;
  bool unreported = false;

  bool reported() const { return !normal && !closed_by_server && !unreported; }
};

rt::Task<SessionEnd> lcu_ws_session(SessionContext& ctx);

class WsClock {
 public:
  virtual ~WsClock() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  virtual rt::Task<void> sleep(std::chrono::milliseconds d) = 0;
};

// The monotonic clock and an Asio timer.
class SteadyWsClock final : public WsClock {
 public:
  std::chrono::steady_clock::time_point now() override;
  rt::Task<void> sleep(std::chrono::milliseconds d) override;
};

inline constexpr std::chrono::milliseconds first_retry_delay{500};
inline constexpr std::chrono::milliseconds max_retry_delay{10'000};
inline constexpr std::chrono::seconds long_session{30};

// 500ms, 1s, 2s, ... as the console line writes them.
std::string format_retry_delay(std::chrono::milliseconds d);
// Back to the first delay after a session that, with its sleep, lasted more
// than 30 s; otherwise doubled up to 10 s.
std::chrono::milliseconds next_retry_delay(std::chrono::milliseconds current, std::chrono::steady_clock::duration lasted);

// Runs sessions for ever: after each one the line "LCU WS: {}; retry in {}",
// the report, the sleep. Ends only by an exception (an abort).
rt::Task<void> run_lcu_ws_supervisor(std::function<rt::Task<SessionEnd>()> session, WsClock& clock,
                                     const WsDiagnostics& diagnostics);

}  // namespace qm::lcu_ws
