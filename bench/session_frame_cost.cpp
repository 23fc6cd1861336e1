// Drives one event-stream session over a fixed set of real-sized frames, for
// callgrind: `session_frame_cost KIND COUNT` handles COUNT frames of one kind.
// session_frame_cost.sh runs it at two counts and divides the difference, so
// start-up and set-up cancel out and what remains is the cost of one frame.
//
// Kinds:
//   changed    the two recorded draft sessions in turn: every frame changes
//              the snapshot and is published (stored, serialised, emitted)
//   unchanged  the same recorded session again and again: compared, not published
//   phase      small gameflow-phase events between two phases outside a match
//   pickable   pickable-champion lists of 170 ids in champion select, in turn
//   parse      reference: only parsing the recorded session frame
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "commands/lcu_ws/ws_session.hpp"
#include "json/json.hpp"

namespace {

using namespace qm;
using namespace qm::lcu_ws;

// Builds the event line the way the stdio host does, and drops it.
class MeasuredApp final : public App {
 public:
  std::size_t bytes = 0;
  void emit(std::string_view event, Json payload) override {
    Json line = Json::object();
    line["event"] = event;
    line["payload"] = std::move(payload);
    bytes += json::dump(line).size();
  }
  Result<std::filesystem::path> app_data_dir() override { return err("none"); }
  Status allow_asset_directory(const std::filesystem::path&) override { return ok_status(); }
};

class Frames final : public WsChannel {
 public:
  Frames(std::vector<std::string> cycle, long count) : cycle_(std::move(cycle)), left_(count) {}
  rt::Task<Status> send_text(std::string) override { co_return ok_status(); }
  rt::Task<WsMessage> read() override {
    if (left_-- <= 0) co_return WsMessage{WsMessage::Kind::ended, {}};
    co_return WsMessage{WsMessage::Kind::text, cycle_[next_++ % cycle_.size()]};
  }

 private:
  std::vector<std::string> cycle_;
  long left_;
  std::size_t next_ = 0;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> recorded_session_frames() {
  auto events = json::parse(read_file(std::string(QM_REAL_DATA) +
                                      "/lcu-ws-champ-select-session-events_queue400_draft.json"));
  if (!events || !events->is_array()) {
    std::fprintf(stderr, "cannot read the recorded events\n");
    std::exit(2);
  }
  std::vector<std::string> frames;
  for (const auto& e : *events) {
    frames.push_back("[8,\"" + std::string(session_topic) + "\"," + json::dump(e) + "]");
  }
  return frames;
}

std::string pickable_frame(int offset) {
  Json ids = Json::array();
  for (int i = 1; i <= 170; ++i) ids.push_back(i * 5 + offset);
  Json body = Json::object();
  body["data"] = ids;
  body["eventType"] = "Update";
  body["uri"] = "/lol-champ-select/v1/pickable-champion-ids";
  return "[8,\"" + std::string(pickable_topic) + "\"," + json::dump(body) + "]";
}

std::string phase_frame(const char* phase) {
  return "[8,\"" + std::string(gameflow_phase_topic) + "\",{\"data\":\"" + phase +
         "\",\"eventType\":\"Update\",\"uri\":\"/lol-gameflow/v1/gameflow-phase\"}]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: session_frame_cost changed|unchanged|phase|pickable|parse COUNT\n");
    return 2;
  }
  const std::string kind = argv[1];
  const long count = std::atol(argv[2]);
  const auto session = recorded_session_frames();

  if (kind == "parse") {
    std::size_t n = 0;
    for (long i = 0; i < count; ++i) n += json::parse(session[1])->size();
    std::printf("%zu\n", n);
    return 0;
  }

  std::vector<std::string> cycle;
  std::string initial_phase = "\"ChampSelect\"";
  if (kind == "changed") {
    cycle = session;
  } else if (kind == "unchanged") {
    cycle = {session[1]};
  } else if (kind == "phase") {
    cycle = {phase_frame("Lobby"), phase_frame("Matchmaking")};
    initial_phase = "\"None\"";
  } else if (kind == "pickable") {
    cycle = {pickable_frame(0), pickable_frame(1)};
  } else {
    std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
    return 2;
  }

  MeasuredApp app;
  app.state().manage(std::make_shared<ChampSelectState>());
  SessionContext ctx{app, champ_select_generation(app), {}, {}, WsDiagnostics::standard()};
  ctx.connect = [&]() -> rt::Task<Result<std::unique_ptr<WsChannel>>> {
    co_return std::unique_ptr<WsChannel>(std::make_unique<Frames>(cycle, count));
  };
  ctx.get = [&](std::string path) -> rt::Task<Result<std::string>> {
    if (path == "/lol-gameflow/v1/gameflow-phase") co_return initial_phase;
    co_return err("not served");
  };
  boost::asio::io_context io;
  auto done = boost::asio::co_spawn(io, lcu_ws_session(ctx), boost::asio::use_future);
  io.run();
  auto end = done.get();
  std::printf("%s %zu\n", end.normal ? "ended" : end.message.c_str(), app.bytes);
  return 0;
}
