// Statistics calls in parallel through the whole program: quillmere-headless
// against the simulated statistics relay, which holds every champion answer
// for 300 ms. Twenty calls sent at once should take about as long as one
// (warm_ratio near 1, not 20), and the relay's handshake count shows the
// connections of the first (cold) round being reused by the later (warm) ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <set>

#include "json/json.hpp"
#include "net/http.hpp"
#include "support/peersim.hpp"
#include "support/process.hpp"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

const std::string key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr int calls_per_round = 20;
constexpr int relay_delay_ms = 300;

// Sends `n` champion calls at once and waits for all answers; false when one
// is missing or failed.
bool round_trip(qm::test::Child& program, int n, int& next_id) {
  std::string lines;
  std::set<int> waiting;
  for (int i = 0; i < n; ++i) {
    const int id = ++next_id;
    waiting.insert(id);
    qm::Json args = {{"slug", i % 2 ? "ahri" : "jinx"}, {"tier", "emerald_plus"}, {"region", std::to_string(i)}};
    qm::Json request = {{"id", id}, {"cmd", "lolalytics_get_champion"}, {"args", args}};
    lines += qm::json::dump(request) + "\n";
  }
  program.write(lines);
  while (!waiting.empty()) {
    auto line = program.read_line(20s);
    if (!line) return false;
    if (line->empty() || (*line)[0] != '{') continue;
    auto answer = qm::json::parse(*line);
    if (!answer || answer->value("ok", false) != true) return false;
    waiting.erase(answer->value("id", -1));
  }
  return true;
}

void BM_TwentyConcurrentStatsCalls(benchmark::State& state) {
  qm::test::Peersim sim({"--peer", "stats_relay", "--stats-relay-key", key, "--quiet"});
  sim.script({{"peer", "stats_relay"}, {"path_prefix", "/champion/"}, {"delay_ms", relay_delay_ms}});

  qm::net::ClientOptions probe_options;
  probe_options.extra_ca_pem = sim.ca_pem();
  qm::net::HttpClient probe(probe_options);
  auto handshakes = [&] {
    qm::net::Request request("GET", sim.url("stats_relay") + "/_peersim/handshakes");
    auto r = probe.send_blocking(std::move(request));
    return r && r->status == 200 ? qm::json::parse(r->text())->at("handshakes").get<int>() : -1;
  };

  qm::test::TempDir home;
  {
    qm::Json settings = {{"stats_relay_base_url", sim.url("stats_relay")},
                         {"relay_api_key", key},
                         {"extra_ca_certificate", sim.ca_pem()}};
    std::ofstream(home.path() / "settings.json") << qm::json::dump(settings);
  }
  qm::test::Child program({QM_HEADLESS_BIN}, {{"QUILLMERE_SETTINGS", (home.path() / "settings.json").string()},
                                              {"XDG_DATA_HOME", home.path().string()}});
  int next_id = 0;

  // The reference: one call on its own, on a connection already open.
  (void)handshakes();
  if (!round_trip(program, 1, next_id)) return state.SkipWithError("the warm-up call failed");
  auto t0 = clock_type::now();
  if (!round_trip(program, 1, next_id)) return state.SkipWithError("the reference call failed");
  const double single_s = std::chrono::duration<double>(clock_type::now() - t0).count();

  // The first round opens the connections, the later ones should find them
  // in the pool.
  int round = 0, cold_handshakes = 0, warm_handshakes = 0;
  double cold_s = 0, warm_s = 0;
  for (auto _ : state) {
    const int before = handshakes();
    auto t = clock_type::now();
    if (!round_trip(program, calls_per_round, next_id)) return state.SkipWithError("a call failed");
    const double s = std::chrono::duration<double>(clock_type::now() - t).count();
    state.SetIterationTime(s);
    const int made = handshakes() - before;
    if (round++ == 0) {
      cold_s = s;
      cold_handshakes = made;
    } else {
      warm_s += s;
      warm_handshakes += made;
    }
  }
  const int warm_rounds = round - 1;
  state.counters["single_call_ms"] = single_s * 1000;
  state.counters["cold_round_ms"] = cold_s * 1000;
  state.counters["warm_round_ms"] = warm_rounds ? warm_s * 1000 / warm_rounds : 0;
  state.counters["warm_ratio"] = warm_rounds ? warm_s / warm_rounds / single_s : 0;
  state.counters["cold_handshakes"] = cold_handshakes;
  state.counters["warm_handshakes"] = warm_rounds ? static_cast<double>(warm_handshakes) / warm_rounds : 0;
  program.close_stdin();
  (void)program.wait(40s);
}
BENCHMARK(BM_TwentyConcurrentStatsCalls)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
