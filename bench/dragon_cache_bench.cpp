// The static-data cache through the whole program: quillmere-headless against
// the simulated Data Dragon over loopback TLS.
//  - cached dd_get_asset lookups at 1, 8 and 64 calls in flight, beside
//    dd_get_version at the same depth (an asynchronous command that touches
//    neither disk nor network once the version is fresh): the ratio is what
//    the cache lookup adds to a command's round trip;
//  - a catalogue hit (items, 619 records; queues, 96), beside dd_get_version,
//    and the hit's in-process share split into reading and decoding the file
//    and turning the records into the answer's JSON text;
//  - a cold items fetch (no cache file), beside the same GET sent straight to
//    the simulated host from here: the difference is the program's own work
//    (conversion, the flushed write, the answer).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "commands/dragon/cache.hpp"
#include "commands/dragon/records.hpp"
#include "json/json.hpp"
#include "json/record.hpp"
#include "net/http.hpp"
#include "support/peersim.hpp"
#include "support/process.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One simulator and one program for the whole run.
struct Rig {
  qm::test::Peersim sim{{"--peer", "ddragon", "--peer", "cdragon", "--peer", "riot_docs", "--quiet"}};
  qm::test::TempDir home;
  std::unique_ptr<qm::test::Child> program;
  long next_id = 0;

  Rig() {
    qm::Json s = {{"ddragon_base_url", sim.url("ddragon")},
                  {"cdragon_base_url", sim.url("cdragon")},
                  {"queues_url", sim.url("riot_docs") + "/docs/lol/queues.json"},
                  {"extra_ca_certificate", sim.ca_pem()}};
    std::ofstream(home.path() / "settings.json") << qm::json::dump(s);
    program = std::make_unique<qm::test::Child>(
        std::vector<std::string>{QM_HEADLESS_BIN},
        std::map<std::string, std::string>{{"XDG_DATA_HOME", (home.path() / "data").string()},
                                           {"QUILLMERE_SETTINGS", (home.path() / "settings.json").string()}});
  }

  fs::path cache() const { return home.path() / "data" / "com.varnel.quillmere" / "dragon_cache"; }

  // Sends the requests at once and reads until every answer is in; false
  // when one failed. Answers are recognised by their prefix, not parsed:
  // the harness should cost as little as it can.
  bool round(const std::vector<std::pair<std::string, qm::Json>>& requests) {
    std::string batch;
    for (const auto& [cmd, args] : requests) {
      batch += qm::json::dump(qm::Json{{"id", ++next_id}, {"cmd", cmd}, {"args", args}}) + "\n";
    }
    program->write(batch);
    std::size_t got = 0;
    while (got < requests.size()) {
      auto line = program->read_line(30s);
      if (!line) return false;
      if (line->rfind("{\"id\":", 0) != 0) continue;
      if (line->find("\"ok\":true", 6) == std::string::npos) return false;
      ++got;
    }
    return true;
  }
};

Rig& rig() {
  static Rig* r = [] {
    auto* made = new Rig();
    // Resolve the version once; then cache 64 icons and the catalogues.
    std::vector<std::pair<std::string, qm::Json>> warm = {{"dd_get_version", qm::Json::object()}};
    made->round(warm);
    warm.clear();
    for (int i = 0; i < 64; ++i) {
      warm.emplace_back("dd_get_asset", qm::Json{{"asset", {{"type", "ProfileIcon"}, {"icon_id", i}}}});
    }
    warm.emplace_back("dd_get_items", qm::Json::object());
    warm.emplace_back("dd_get_queues", qm::Json::object());
    made->round(warm);
    return made;
  }();
  return *r;
}

void run_rounds(benchmark::State& state, const std::vector<std::pair<std::string, qm::Json>>& requests) {
  Rig& r = rig();
  for (auto _ : state) {
    if (!r.round(requests)) return state.SkipWithError("a call failed");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * requests.size()));
}

void BM_CachedAssetLookups(benchmark::State& state) {
  std::vector<std::pair<std::string, qm::Json>> requests;
  for (int i = 0; i < state.range(0); ++i) {
    requests.emplace_back("dd_get_asset", qm::Json{{"asset", {{"type", "ProfileIcon"}, {"icon_id", i}}}});
  }
  run_rounds(state, requests);
}
BENCHMARK(BM_CachedAssetLookups)->Arg(1)->Arg(8)->Arg(64)->UseRealTime();

void BM_VersionFromMemory(benchmark::State& state) {
  std::vector<std::pair<std::string, qm::Json>> requests(static_cast<std::size_t>(state.range(0)),
                                                         {"dd_get_version", qm::Json::object()});
  run_rounds(state, requests);
}
BENCHMARK(BM_VersionFromMemory)->Arg(1)->Arg(8)->Arg(64)->UseRealTime();

void BM_CatalogueHit(benchmark::State& state, const char* cmd) {
  run_rounds(state, {{cmd, qm::Json::object()}});
}
BENCHMARK_CAPTURE(BM_CatalogueHit, items, "dd_get_items")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CatalogueHit, queues, "dd_get_queues")->UseRealTime()->Unit(benchmark::kMicrosecond);

// The in-process work of an items hit: the file read and decoded...
void BM_ItemsHitDecode(benchmark::State& state) {
  const fs::path file = rig().cache() / "ddragon" / "versioned" / "items.json";
  for (auto _ : state) {
    auto text = qm::dragon::read_cache_file(file);
    auto items = qm::dragon::deserialize_item_info_list(*text);
    if (!items) return state.SkipWithError("the cache file does not decode");
    benchmark::DoNotOptimize(items->data());
  }
}
BENCHMARK(BM_ItemsHitDecode)->Unit(benchmark::kMicrosecond);

// ...and the records written as the answer (the dispatcher's JSON tree, then its text).
void BM_ItemsHitAnswer(benchmark::State& state) {
  const fs::path file = rig().cache() / "ddragon" / "versioned" / "items.json";
  auto items = qm::dragon::deserialize_item_info_list(*qm::dragon::read_cache_file(file));
  if (!items) return state.SkipWithError("the cache file does not decode");
  for (auto _ : state) {
    std::string text = qm::json::dump(qm::json::write_value(*items));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_ItemsHitAnswer)->Unit(benchmark::kMicrosecond);

// ...and, of a cold fetch, the flushed whole-file write of the items file.
void BM_ItemsFileWrite(benchmark::State& state) {
  const fs::path file = rig().cache() / "ddragon" / "versioned" / "items.json";
  const std::string bytes = *qm::dragon::read_cache_file(file);
  const fs::path target = rig().home.path() / "write-probe" / "items.json";
  for (auto _ : state) {
    auto w = qm::dragon::atomic_write_file(target, bytes);
    if (!w) return state.SkipWithError("the write failed");
  }
}
BENCHMARK(BM_ItemsFileWrite)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ColdItemsFetch(benchmark::State& state) {
  Rig& r = rig();
  const fs::path file = r.cache() / "ddragon" / "versioned" / "items.json";
  const std::vector<std::pair<std::string, qm::Json>> request = {{"dd_get_items", qm::Json::object()}};
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove(file, ec);
    state.ResumeTiming();
    if (!r.round(request)) return state.SkipWithError("a call failed");
  }
}
BENCHMARK(BM_ColdItemsFetch)->UseRealTime()->Unit(benchmark::kMillisecond);

// The simulated host's own time for the same document, over a kept connection.
void BM_UpstreamItemsDirect(benchmark::State& state) {
  Rig& r = rig();
  qm::net::ClientOptions o;
  o.extra_ca_pem = r.sim.ca_pem();
  qm::net::HttpClient client(o);
  const std::string url = r.sim.url("ddragon") + "/cdn/15.12.1/data/en_US/item.json";
  for (auto _ : state) {
    qm::net::Request request("GET", url);
    auto response = client.send_blocking(std::move(request));
    if (!response || response->status != 200) return state.SkipWithError("the direct GET failed");
    benchmark::DoNotOptimize(response->body.data());
  }
}
BENCHMARK(BM_UpstreamItemsDirect)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
