// The dispatcher's cost as the page pays it: one request line into the stdio
// host, one answer line out. Start-up time and memory are in headless_startup.sh.
#include <benchmark/benchmark.h>

#include "support/process.hpp"

namespace {

void round_trips(benchmark::State& state, const std::string& request) {
  qm::test::TempDir home;
  qm::test::Child c({QM_HEADLESS_BIN}, {{"XDG_DATA_HOME", home.path().string()}});
  (void)c.read_line();  // the set-up line
  for (auto _ : state) {
    c.write_line(request);
    auto line = c.read_line();
    // The watcher's "lcu-status" events come in between.
    while (line && line->rfind("{\"event\"", 0) == 0) line = c.read_line();
    if (!line) {
      state.SkipWithError("no answer");
      break;
    }
    benchmark::DoNotOptimize(line);
  }
}

void BM_SyncCommand(benchmark::State& state) {
  round_trips(state, R"({"id":1,"cmd":"debug_set_channel","args":{"channel":"lcu","enabled":true}})");
}
BENCHMARK(BM_SyncCommand)->UseRealTime();

void BM_UnknownCommand(benchmark::State& state) {
  round_trips(state, R"({"id":1,"cmd":"no_such_command_here","args":{}})");
}
BENCHMARK(BM_UnknownCommand)->UseRealTime();

// An asynchronous command that answers without a peer (no League client):
// the cost of the task hop and the answer queue.
void BM_AsyncCommand(benchmark::State& state) {
  round_trips(state, R"({"id":1,"cmd":"lcu_hover_champion","args":{"championId":103}})");
}
BENCHMARK(BM_AsyncCommand)->UseRealTime();

}  // namespace
