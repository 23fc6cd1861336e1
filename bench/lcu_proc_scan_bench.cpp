// One discovery pass without cached credentials (refresh the process table
// from /proc and scan it), with the machine as it is and with 500 extra
// processes. The probe of cached credentials is measured beside it.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "commands/lcu/lcu_internal.hpp"

extern char** environ;

namespace {

class Sleepers {
 public:
  explicit Sleepers(int n) {
    for (int i = 0; i < n; ++i) {
      char a0[] = "sleep", a1[] = "600";
      char* argv[] = {a0, a1, nullptr};
      pid_t pid = 0;
      if (posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) == 0) pids_.push_back(pid);
    }
  }
  ~Sleepers() {
    for (pid_t p : pids_) kill(p, SIGKILL);
    for (pid_t p : pids_) waitpid(p, nullptr, 0);
  }
  std::size_t size() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

void BM_ProcScan(benchmark::State& state) {
  Sleepers extra(static_cast<int>(state.range(0)));
  qm::ProcessTable table;
  table.refresh();
  for (auto _ : state) {
    auto found = qm::discover_lcu(table, std::nullopt);
    benchmark::DoNotOptimize(found);
  }
  state.counters["processes"] = static_cast<double>(table.processes().size());
  state.counters["per_process_us"] = benchmark::Counter(
      static_cast<double>(table.processes().size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ProcScan)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steady state: one refused loopback connect, then a scan of nothing
// matching (what a pass costs when the client has just gone).
void BM_ProbeRefused(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qm::probe_loopback_port(1, std::chrono::milliseconds(250)));
}
BENCHMARK(BM_ProbeRefused)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
