// `lcu_hover_champion` as the page pays for it: one request line into
// quillmere-headless, which finds the simulated League client in /proc by
// itself, asks it for the phase and the session and sends the PATCH over its
// one pooled client; one answer line out. A synchronous command through the
// same host is the reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>

#include "lcu/lcu_support.hpp"

namespace {

using namespace std::chrono_literals;

struct Setup {
  qm::test::CliRoot root;
  qm::test::LcuPeer peer{root, {"--lcu-process", "--lcu-scenario", qm::test::scenario("lcu-champ-select.json")}};
  qm::test::TempDir home;
  std::unique_ptr<qm::test::Child> host;
  int id = 0;

  Setup() {
    std::ofstream(home.path() / "settings.json") << qm::json::dump(qm::Json{{"lcu_root_certificate", root.pem()}});
    host = std::make_unique<qm::test::Child>(
        std::vector<std::string>{QM_HEADLESS_BIN},
        std::map<std::string, std::string>{{"XDG_DATA_HOME", home.path().string()},
                                           {"QUILLMERE_SETTINGS", (home.path() / "settings.json").string()}});
    const std::string detected = "LCU detected \u2014 port: " + std::to_string(peer.port());
    while (auto line = host->read_line(20s)) {
      if (*line == detected) return;
    }
    throw std::runtime_error("the host did not find the simulated client");
  }

  // One round trip; false when no answer came.
  bool round_trip(const std::string& cmd, const qm::Json& args) {
    const std::string want = "{\"id\":" + std::to_string(++id) + ",";
    host->write_line(qm::json::dump(qm::Json{{"id", id}, {"cmd", cmd}, {"args", args}}));
    while (auto line = host->read_line(20s)) {
      if (line->rfind(want, 0) == 0) return line->find("\"ok\":true") != std::string::npos;
    }
    return false;
  }
};

Setup& setup() {
  static Setup* s = new Setup();
  return *s;
}

void measure(benchmark::State& state, const std::string& cmd, const qm::Json& args) {
  auto& s = setup();
  s.round_trip(cmd, args);  // warm: the first request builds the client and its connection
  const int handshakes_before = s.peer.call({{"action", "describe"}})["handshakes"].get<int>();
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!s.round_trip(cmd, args)) {
      state.SkipWithError("the command failed");
      break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  // New TLS connections per call: 0 when the pooled connection is reused
  // (the watcher's probe every 3 s is counted too).
  const int handshakes = s.peer.call({{"action", "describe"}})["handshakes"].get<int>() - handshakes_before;
  state.counters["tls_per_call"] = static_cast<double>(handshakes) / static_cast<double>(us.size());
}

void BM_HoverThroughHeadless(benchmark::State& state) {
  measure(state, "lcu_hover_champion", qm::Json{{"championId", 517}});
}
BENCHMARK(BM_HoverThroughHeadless)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);

void BM_SyncCommandReference(benchmark::State& state) { measure(state, "lcu_is_connected", qm::Json::object()); }
BENCHMARK(BM_SyncCommandReference)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);

}  // namespace
