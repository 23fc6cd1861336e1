#include "commands/lcu_ws/ws_session.hpp"

// g++ 12 pairs Asio's coroutine-frame allocation (aligned_alloc inside the
// frame's operator new) with the frame's operator delete and warns about a
// mismatch that is not there: the frame's delete frees through the same
// recycling allocator.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include "base/console.hpp"
#include "commands/lcu_ws/session_reader.hpp"
#include "json/lenient.hpp"
#include "telemetry/reports.hpp"

namespace qm::lcu_ws {
namespace {

namespace asio = boost::asio;
using lenient::integer;
using lenient::member;

// A GET cut short by an abort fails like any other; the task must not go on
// as if it had only failed.
rt::Task<Result<std::string>> get_or_leave(const RestGet& get, std::string path) {
  auto body = co_await get(std::move(path));
  co_await rt::throw_if_aborted();
  co_return body;
}

std::optional<Json> parse_body(const Result<std::string>& body) {
  if (!body) return std::nullopt;
  auto j = json::parse(*body);
  if (!j) return std::nullopt;
  return std::move(*j);
}

}  // namespace

std::string subscribe_frame(std::string_view topic) {
  std::string f = "[5,\"";
  f += topic;
  f += "\"]";
  return f;
}

bool is_match_phase(std::string_view phase) {
  return phase == "ChampSelect" || phase == "GameStart" || phase == "InProgress" || phase == "Reconnect";
}

Frame read_frame(std::string_view text) {
  Frame f;
  // An empty frame carries nothing; it is neither an event nor worth a report.
  if (text.empty()) return f;
  auto parsed = json::parse(text);
  if (!parsed) {
    f.kind = Frame::Kind::not_json;
    f.parse_error = parsed.error();
    return f;
  }
  const Json& v = *parsed;
  if (!v.is_array() || v.empty()) return f;
  auto type = integer(&v[0]);
  if (!type || *type != 8) return f;
  f.kind = Frame::Kind::event;
  f.document = std::move(*parsed);
  return f;
}

EventEffects apply_event(const Json& event, ChampSelectSnapshot& working) {
  EventEffects effects;
  std::string_view topic;
  if (event.size() > 1 && event[1].is_string()) topic = event[1].get_ref<const std::string&>();
  const Json* data = event.size() >= 3 ? member(event[2], "data") : nullptr;

  if (topic == gameflow_phase_topic) {
    if (data == nullptr || !data->is_string()) {
      effects.phase_without_string = true;
      return effects;
    }
    std::string old = std::move(working.phase);
    working.phase = data->get<std::string>();
    if (working.phase == "ChampSelect") {
      effects.fetch_champ_select = old != "ChampSelect";
    } else if (!is_match_phase(working.phase) && is_match_phase(old)) {
      reset_champ_select_snapshot(working);
    }
  } else if (topic == session_topic) {
    if (data == nullptr) return effects;
    if (data->is_null()) {
      if (!is_match_phase(working.phase)) reset_champ_select_snapshot(working);
    } else {
      apply_champ_select_session(*data, working);
    }
  } else if (topic == pickable_topic) {
    if (working.phase != "ChampSelect") return effects;
    working.pickableChampionIds = data ? parse_champion_id_list(*data) : std::nullopt;
    complete_pickable_champions(working);
  }
  return effects;
}

rt::Task<void> fetch_champ_select_snapshot(const RestGet& get, ChampSelectSnapshot& snapshot) {
  if (auto j = parse_body(co_await get_or_leave(get, "/lol-gameflow/v1/session"))) apply_gameflow_queue(*j, snapshot);
  if (auto j = parse_body(co_await get_or_leave(get, "/lol-champ-select/v1/session"))) {
    apply_champ_select_session(*j, snapshot);
  }
  if (auto j = parse_body(co_await get_or_leave(get, "/lol-champ-select/v1/pickable-champion-ids"))) {
    snapshot.pickableChampionIds = parse_champion_id_list(*j);
    complete_pickable_champions(snapshot);
  }
}

WsDiagnostics WsDiagnostics::standard() {
  return WsDiagnostics{
      [](std::string_view line) { console_err(line); },
      [](std::string_view stage, std::string_view message) { report_lcu_ws_error(stage, message); },
      [](std::string_view scope, std::string_view message) { report_error(scope, message); },
  };
}

rt::Task<SessionEnd> lcu_ws_session(SessionContext& ctx) {
  auto channel = co_await ctx.connect();
  if (!channel) co_return SessionEnd{false, "handshake", "connect: " + channel.error()};
  WsChannel& ws = **channel;

  for (auto topic : topics) {
    auto sent = co_await ws.send_text(subscribe_frame(topic));
    if (!sent) co_return SessionEnd{false, "subscribe", sent.error()};
  }

  ChampSelectSnapshot working;
  auto phase_body = co_await get_or_leave(ctx.get, "/lol-gameflow/v1/gameflow-phase");
  if (!phase_body) {
    // A client that is starting, or too busy to answer in time, may already be
    // in champion select, and it sends no event until its phase changes: read
    // as "None", a whole champion select would go unseen. The next session,
    // after the back-off, asks again.
    co_return SessionEnd{false, "synchronise", "phase request: " + phase_body.error(), false, true};
  }
  if (auto phase = parse_body(phase_body); phase && phase->is_string()) working.phase = phase->get<std::string>();
  if (working.phase == "ChampSelect") co_await fetch_champ_select_snapshot(ctx.get, working);
  publish_champ_select_snapshot(ctx.app, ChampSelectSnapshot{}, working, ctx.generation);

  for (;;) {
    // An abort that came while a frame was handled is seen before the next wait.
    co_await rt::throw_if_aborted();
    WsMessage message = co_await ws.read();
    switch (message.kind) {
      case WsMessage::Kind::text:
        break;
      case WsMessage::Kind::binary:
        continue;
      case WsMessage::Kind::closed:
        co_return SessionEnd{false, "read_loop", "ws closed by server", true};
      case WsMessage::Kind::ended:
        co_return SessionEnd{true, {}, {}};
      case WsMessage::Kind::failed:
        co_return SessionEnd{false, "read_loop", std::move(message.data)};
    }
    Frame frame = read_frame(message.data);
    if (frame.kind == Frame::Kind::not_json) {
      ctx.diagnostics.report_ws("parse", frame.parse_error);
      continue;
    }
    if (frame.kind != Frame::Kind::event) continue;
    ChampSelectSnapshot previous = working;
    EventEffects effects = apply_event(frame.document, working);
    if (effects.phase_without_string) {
      ctx.diagnostics.line(std::string("[lcu_ws] ") + std::string(phase_without_string_text));
      ctx.diagnostics.report("lcu_ws", phase_without_string_text);
    }
    if (effects.fetch_champ_select) co_await fetch_champ_select_snapshot(ctx.get, working);
    publish_champ_select_snapshot(ctx.app, previous, working, ctx.generation);
  }
}

std::chrono::steady_clock::time_point SteadyWsClock::now() { return std::chrono::steady_clock::now(); }

rt::Task<void> SteadyWsClock::sleep(std::chrono::milliseconds d) {
  asio::steady_timer timer(co_await asio::this_coro::executor, d);
  co_await timer.async_wait(asio::use_awaitable);
}

std::string format_retry_delay(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + "s";
  return std::to_string(d.count()) + "ms";
}

std::chrono::milliseconds next_retry_delay(std::chrono::milliseconds current, std::chrono::steady_clock::duration lasted) {
  if (lasted > long_session) return first_retry_delay;
  return std::min(current * 2, max_retry_delay);
}

rt::Task<void> run_lcu_ws_supervisor(std::function<rt::Task<SessionEnd>()> session, WsClock& clock,
                                     const WsDiagnostics& diagnostics) {
  auto delay = first_retry_delay;
  for (;;) {
    co_await rt::throw_if_aborted();
    const auto started = clock.now();
    SessionEnd end = co_await session();
    // A session cut short by an abort ends the task here, before any word.
    co_await rt::throw_if_aborted();
    const bool reported = end.reported();
    if (end.normal) {
      end.stage = "read_loop";
      end.message = "ws stream ended";
    }
    diagnostics.line("LCU WS: " + end.message + "; retry in " + format_retry_delay(delay));
    if (reported) diagnostics.report_ws(end.stage, end.message);
    co_await rt::throw_if_aborted();
    co_await clock.sleep(delay);
    delay = next_retry_delay(delay, clock.now() - started);
  }
}

}  // namespace qm::lcu_ws
