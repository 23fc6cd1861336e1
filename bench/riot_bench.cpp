// Player data: a page of ten real matches (the profile page's unit) decoded
// into the records and written back, against a plain parse of the same text
// as the reference; and twenty match-page calls at once through the whole
// program against a simulated relay that holds every page for 300 ms (the
// twenty should take about as long as one: warm_ratio near 1, not 20). The
// pages are empty (/0: the concurrency alone) or ten real matches (/1: with
// twenty times 840 KiB to decode, write and carry over the stdio pipe).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "commands/riot/records.hpp"
#include "json/json.hpp"
#include "support/peersim.hpp"
#include "support/process.hpp"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

const char* const real_matches[] = {
    "riot-match-v5_JP1_517549376_ranked-solo-420_15.12.json",
    "riot-match-v5_JP1_518347273_aram-450_15.13.json",
    "riot-match-v5_KR_8322458588_arena-1750_16.15.json",
    "riot-match-v5_NA1_3891319810_clash-700_11.9_duration-in-ms.json",
    "riot-match-v5_EUW1_6834713231_abort-unexpected-empty.json",
};

// Ten real matches as the relay answers a page: one JSON array.
std::string match_page() {
  std::string page = "[";
  for (int i = 0; i < 10; ++i) {
    std::ifstream in(std::string(QM_REAL_DATA) + "/" + real_matches[i % 5], std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    page += (i ? "," : "") + s.str();
  }
  return page + "]";
}

void BM_MatchPageDecodeAndWrite(benchmark::State& state) {
  const std::string page = match_page();
  for (auto _ : state) {
    auto matches = qm::riot::read_reply<std::vector<qm::riot::MatchDto>>(page);
    if (!matches) return state.SkipWithError(matches.error().c_str());
    qm::Json answer = qm::json::write_value(*matches);
    benchmark::DoNotOptimize(answer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["page_kib"] = static_cast<double>(page.size()) / 1024;
}
BENCHMARK(BM_MatchPageDecodeAndWrite)->Unit(benchmark::kMillisecond);

// The reference: the same text parsed into an untyped tree, nothing else.
void BM_MatchPagePlainParse(benchmark::State& state) {
  const std::string page = match_page();
  for (auto _ : state) {
    auto tree = qm::json::parse(page);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_MatchPagePlainParse)->Unit(benchmark::kMillisecond);

const std::string key = "b3" + std::string(60, '0') + "c4";
constexpr int calls_per_round = 20;
constexpr int relay_delay_ms = 300;

bool round_trip(qm::test::Child& program, int n, int& next_id) {
  std::string lines;
  std::set<int> waiting;
  for (int i = 0; i < n; ++i) {
    const int id = ++next_id;
    waiting.insert(id);
    qm::Json args = {{"region", "euw1"}, {"puuid", "player-" + std::to_string(i)}, {"start", 0}, {"count", 10}};
    qm::Json request = {{"id", id}, {"cmd", "api_get_matches_by_puuid"}, {"args", args}};
    lines += qm::json::dump(request) + "\n";
  }
  program.write(lines);
  while (!waiting.empty()) {
    auto line = program.read_line(30s);
    if (!line) return false;
    if (line->empty() || (*line)[0] != '{') continue;
    auto answer = qm::json::parse(*line);
    if (answer && !answer->contains("id")) continue;  // an event, e.g. "lcu-status"
    if (!answer || answer->value("ok", false) != true) return false;
    waiting.erase(answer->value("id", -1));
  }
  return true;
}

void BM_TwentyConcurrentMatchPages(benchmark::State& state) {
  qm::test::Peersim sim({"--peer", "riot_relay", "--riot-relay-key", key, "--quiet"});
  sim.script({{"peer", "riot_relay"},
              {"path_prefix", "/v1/matches/by-puuid/"},
              {"delay_ms", relay_delay_ms},
              {"status", 200},
              {"body", state.range(0) ? match_page() : std::string("[]")}});
  qm::test::TempDir home;
  {
    qm::Json settings = {{"riot_relay_base_url", sim.url("riot_relay")},
                         {"relay_api_key", key},
                         {"extra_ca_certificate", sim.ca_pem()}};
    std::ofstream(home.path() / "settings.json") << qm::json::dump(settings);
  }
  qm::test::Child program({QM_HEADLESS_BIN}, {{"QUILLMERE_SETTINGS", (home.path() / "settings.json").string()},
                                              {"XDG_DATA_HOME", home.path().string()}});
  int next_id = 0;
  if (!round_trip(program, 1, next_id)) return state.SkipWithError("the warm-up call failed");
  auto t0 = clock_type::now();
  if (!round_trip(program, 1, next_id)) return state.SkipWithError("the reference call failed");
  const double single_s = std::chrono::duration<double>(clock_type::now() - t0).count();

  // The first round opens twenty connections; the later ones find them in
  // the pool, so they are the figure.
  int round = 0;
  double cold_s = 0, warm_s = 0;
  for (auto _ : state) {
    auto t = clock_type::now();
    if (!round_trip(program, calls_per_round, next_id)) return state.SkipWithError("a call failed");
    const double s = std::chrono::duration<double>(clock_type::now() - t).count();
    state.SetIterationTime(s);
    (round++ == 0 ? cold_s : warm_s) += s;
  }
  const double warm_round_s = round > 1 ? warm_s / (round - 1) : 0;
  state.counters["single_call_ms"] = single_s * 1000;
  state.counters["cold_round_ms"] = cold_s * 1000;
  state.counters["warm_round_ms"] = warm_round_s * 1000;
  state.counters["warm_ratio"] = warm_round_s / single_s;
  program.close_stdin();
  (void)program.wait(40s);
}
BENCHMARK(BM_TwentyConcurrentMatchPages)->Arg(0)->Arg(1)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
