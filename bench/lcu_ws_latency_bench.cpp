// From the simulated League client sending a champion-select session frame
// to the "champ-select:update" line leaving quillmere-headless, which found
// the client in /proc and follows its event stream. The frames are the two
// recorded draft sessions (about 11 KB each) in turn, so every one changes
// the snapshot. The simulator stamps the moment it writes the frame; a
// reader thread stamps each line as it arrives (both wall clock, one
// machine). A synchronous command's round trip through the same host is the
// reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "lcu/lcu_support.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

struct Arrival {
  Clock::time_point at;
  std::string line;
};

struct Setup {
  qm::test::CliRoot root;
  qm::test::LcuPeer peer{root, {"--lcu-process"}};
  qm::test::TempDir home;
  std::unique_ptr<qm::test::Child> host;
  std::thread reader;
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<Arrival> lines;
  int id = 0;

  Setup() {
    std::ofstream(home.path() / "settings.json") << qm::json::dump(qm::Json{{"lcu_root_certificate", root.pem()}});
    host = std::make_unique<qm::test::Child>(
        std::vector<std::string>{QM_HEADLESS_BIN},
        std::map<std::string, std::string>{{"XDG_DATA_HOME", home.path().string()},
                                           {"QUILLMERE_SETTINGS", (home.path() / "settings.json").string()}});
    reader = std::thread([this] {
      while (auto line = host->read_line(600s)) {
        Arrival a{Clock::now(), std::move(*line)};
        std::lock_guard lock(mutex);
        lines.push_back(std::move(a));
        arrived.notify_all();
      }
    });
    if (!next_starting("LCU detected \u2014 port: " + std::to_string(peer.port()), 20s)) {
      throw std::runtime_error("the host did not find the simulated client");
    }
    auto w = peer.call({{"action", "ws_wait"}, {"timeout_ms", 15000}});
    if (w["synchronised"] != true) throw std::runtime_error("the event stream did not start");
  }

  std::optional<Arrival> next_starting(const std::string& prefix, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      while (!lines.empty()) {
        Arrival a = std::move(lines.front());
        lines.pop_front();
        if (a.line.starts_with(prefix)) return a;
      }
      if (arrived.wait_until(lock, end) == std::cv_status::timeout && lines.empty()) return std::nullopt;
    }
  }
};

Setup& setup() {
  static Setup* s = new Setup();
  return *s;
}

qm::Json recorded_sessions() {
  auto events = qm::json::parse(
      qm::test::read_file(std::string(QM_REAL_DATA) + "/lcu-ws-champ-select-session-events_queue400_draft.json"));
  if (!events || events->size() != 2) throw std::runtime_error("cannot read the recorded events");
  return qm::Json::array({(*events)[0]["data"], (*events)[1]["data"]});
}

void report(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_SessionFrameToUpdateLine(benchmark::State& state) {
  auto& s = setup();
  const qm::Json sessions = recorded_sessions();
  qm::Json steps = qm::Json::array();
  for (int i = 0; i < 400; ++i) {
    steps.push_back({{"send", qm::Json::array({{{"topic", "OnJsonApiEvent_lol-champ-select_v1_session"},
                                                 {"data", sessions[i % 2]},
                                                 {"uri", "/lol-champ-select/v1/session"}}})}});
  }
  s.peer.call({{"action", "ws_script"}, {"steps", steps}});
  std::vector<double> us;
  for (auto _ : state) {
    auto played = s.peer.call({{"action", "ws_play"}});
    const double sent_at = played["sent_at"].get<double>();
    auto line = s.next_starting(R"({"event":"champ-select:update")", 10s);
    if (!line) {
      state.SkipWithError("no update line");
      break;
    }
    const double at = std::chrono::duration<double>(line->at.time_since_epoch()).count();
    us.push_back((at - sent_at) * 1e6);
  }
  report(state, us);
}
BENCHMARK(BM_SessionFrameToUpdateLine)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(400);

void BM_SyncCommandReference(benchmark::State& state) {
  auto& s = setup();
  std::vector<double> us;
  for (auto _ : state) {
    const std::string want = "{\"id\":" + std::to_string(++s.id) + ",";
    const auto t0 = Clock::now();
    s.host->write_line(qm::json::dump(qm::Json{{"id", s.id}, {"cmd", "lcu_get_champ_select_snapshot"}, {"args", qm::Json::object()}}));
    auto line = s.next_starting(want, 10s);
    if (!line) {
      state.SkipWithError("no answer");
      break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(line->at - t0).count());
  }
  report(state, us);
}
BENCHMARK(BM_SyncCommandReference)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(400);

}  // namespace
