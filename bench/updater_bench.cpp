// The self-updater's costs on a 100 MiB package: verifying its minisign
// signature (beside sha256sum of the same file, in the same run), the install
// step (temporary file, sync, rename, folder sync), and the peak PSS of a
// process while it downloads and verifies the package from the simulated
// update host.
//
// Measured on the 8-core development machine under a load of about 20
// (RelWithDebInfo): verifying 100 MiB 223 ms (448 MiB/s; sha256sum of the
// same cached file 529 ms); the install step 546 ms (temporary file, fsync,
// rename, folder fsync); peak PSS of a process that downloads and verifies
// the package 103 MiB, about the package itself (its buffer is reserved once
// from the declared length, never grown by doubling). The page's bundle grew
// by 2.9 KB (1.1 KB gzipped); the native code by about 140 KB of text before
// linking, plus the shared libsodium.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "shell/updater/updater.hpp"
#include "support/peersim.hpp"
#include "updater/minisign_tool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qm;

constexpr std::size_t package_size = std::size_t{100} << 20;

struct Fixture {
  test::TempDir dir;
  test::MinisignKey key{dir.path()};
  fs::path file = dir.path() / "package";
  std::string bytes;
  std::string signature;
  updater::PublicKey pk;

  Fixture() {
    bytes.resize(package_size);
    std::mt19937_64 rng(7);
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
      const std::uint64_t v = rng();
      std::memcpy(bytes.data() + i, &v, 8);
    }
    test::spill(file, bytes);
    test::run_or_throw("minisign -S -s '" + (dir.path() / "key.sec").string() + "' -m '" + file.string() + "' -x '" +
                       (dir.path() / "package.minisig").string() + "'");
    signature = test::base64(test::slurp(dir.path() / "package.minisig"));
    pk = *updater::parse_public_key(key.pubkey());
  }
};

Fixture& fixture() {
  static Fixture* f = new Fixture();
  return *f;
}

long pss_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "Pss:") {
      in >> value;
      return value;
    }
    std::string rest;
    std::getline(in, rest);
  }
  return -1;
}

// One child downloads and verifies; the parent samples its PSS every 5 ms.
void BM_PeakPssDownloadVerify100MiB(benchmark::State& state) {
  // A package of its own, written in pieces: this process must not hold the
  // bytes, or the child would share (and count) them.
  test::TempDir keys;
  test::MinisignKey key(keys.path());
  const fs::path file = keys.path() / "package";
  {
    std::ofstream out(file, std::ios::binary);
    std::mt19937_64 rng(11);
    std::string chunk(1 << 20, '\0');
    for (std::size_t done = 0; done < package_size; done += chunk.size()) {
      for (std::size_t i = 0; i + 8 <= chunk.size(); i += 8) {
        const std::uint64_t v = rng();
        std::memcpy(chunk.data() + i, &v, 8);
      }
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
  }
  test::run_or_throw("minisign -S -s '" + (keys.path() / "key.sec").string() + "' -m '" + file.string() + "' -x '" +
                     (keys.path() / "package.minisig").string() + "'");
  const std::string signature = test::base64(test::slurp(keys.path() / "package.minisig"));
  test::Peersim sim({"--peer", "update_host", "--quiet"});
  sim.call_peer("update_host", {{"action", "publish"},
                                {"version", "0.3.1"},
                                {"package_file", file.string()},
                                {"signature", signature}});
  test::TempDir target;
  const fs::path program = target.path() / "quillmere";
  test::spill(program, "old");
  updater::Config c;
  c.endpoint = sim.url("update_host") + "/latest.json";
  c.key = *updater::parse_public_key(key.pubkey());
  c.running_version = "0.3.0";
  c.program = program;
  c.extra_ca_pem = sim.ca_pem();
  long peak = 0, before = 0;
  for (auto _ : state) {
    int go[2];
    if (::pipe(go) != 0) state.SkipWithError("pipe");
    pid_t pid = ::fork();
    if (pid == 0) {
      char ch;
      (void)::read(go[0], &ch, 1);
      updater::Service s(c);
      auto found = s.check();
      if (!found || !found->is_object()) ::_exit(2);
      ::_exit(s.download((*found)["rid"].get<std::int64_t>()) ? 0 : 3);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    before = pss_kib(pid);
    (void)::write(go[1], "g", 1);
    int status = 0;
    for (;;) {
      const long now = pss_kib(pid);
      if (now > peak) peak = now;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(go[0]);
    ::close(go[1]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("download failed");
  }
  state.counters["pss_before_MiB"] = static_cast<double>(before) / 1024;
  state.counters["peak_pss_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_PeakPssDownloadVerify100MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

double seconds_of(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_VerifyPackage100MiB(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto st = updater::verify_signature(f.pk, f.signature, f.bytes);
    if (!st) state.SkipWithError(st.error().c_str());
  }
  // The same bytes through sha256sum (reading them from the page cache), for scale.
  test::run_or_throw("cat '" + f.file.string() + "' > /dev/null");
  const double sha = seconds_of([&] { test::run_or_throw("sha256sum '" + f.file.string() + "'"); });
  state.counters["sha256sum_s"] = sha;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * package_size));
}
BENCHMARK(BM_VerifyPackage100MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Install100MiB(benchmark::State& state) {
  Fixture& f = fixture();
  test::TempDir target;
  const fs::path program = target.path() / "quillmere";
  test::spill(program, "old");
  ::chmod(program.c_str(), 0755);
  for (auto _ : state) {
    auto st = updater::install_program(program, f.bytes);
    if (!st) state.SkipWithError(st.error().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * package_size));
}
BENCHMARK(BM_Install100MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);


}  // namespace
