// Static data on its hot paths, against a reference measured in the same run:
//  - the item document (Data Dragon's item.json, 0.9 MB) read into records and
//    written as the reduced catalogue, beside a plain tree parse of the same
//    bytes (nlohmann, what a tree-based reader would pay before any record);
//  - the reduced catalogue read back (a cache hit);
//  - clean_ability_text over a real champion's ability texts, beside a plain
//    copy of the same texts.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "commands/dragon/dragon.hpp"

namespace {

std::string real_file(const char* name) {
  std::ifstream in(std::string(QM_REAL_DATA) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string& item_document() {
  static const std::string text = real_file("ddragon-15.12.1-pt_BR-item.json");
  return text;
}

void BM_ItemDocumentTreeParse(benchmark::State& state) {
  const auto& text = item_document();
  if (text.empty()) return state.SkipWithError("item.json is not present");
  for (auto _ : state) {
    auto tree = qm::json::parse(text);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ItemDocumentTreeParse)->Unit(benchmark::kMillisecond);

void BM_ItemDocumentToCatalogue(benchmark::State& state) {
  const auto& text = item_document();
  if (text.empty()) return state.SkipWithError("item.json is not present");
  std::size_t out = 0;
  for (auto _ : state) {
    auto doc = qm::dragon::deserialize_item_response(text);
    if (!doc) return state.SkipWithError(doc.error().c_str());
    auto items = qm::dragon::items_from_response(std::move(*doc));
    std::string written = qm::json::to_json_text(items);
    out = written.size();
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["catalogue_bytes"] = static_cast<double>(out);
}
BENCHMARK(BM_ItemDocumentToCatalogue)->Unit(benchmark::kMillisecond);

void BM_ItemCatalogueCacheHit(benchmark::State& state) {
  const auto& text = item_document();
  if (text.empty()) return state.SkipWithError("item.json is not present");
  auto doc = qm::dragon::deserialize_item_response(text);
  const std::string cached = qm::json::to_json_text(qm::dragon::items_from_response(std::move(*doc)));
  for (auto _ : state) {
    auto items = qm::dragon::deserialize_item_info_list(cached);
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cached.size()));
}
BENCHMARK(BM_ItemCatalogueCacheHit)->Unit(benchmark::kMicrosecond);

// Every ability text of the champion: descriptions and the templated ones.
struct Texts {
  std::string description, dynamicDescription;
};
struct Champion {
  std::optional<Texts> passive;
  std::vector<Texts> spells;
};

}  // namespace

template <>
struct qm::json::Record<Texts> {
  static constexpr std::string_view name = "Texts";
  static constexpr auto fields = std::make_tuple(defaulted("description", &Texts::description),
                                                 defaulted("dynamicDescription", &Texts::dynamicDescription));
};
template <>
struct qm::json::Record<Champion> {
  static constexpr std::string_view name = "Champion";
  static constexpr auto fields =
      std::make_tuple(optional("passive", &Champion::passive), required("spells", &Champion::spells));
};

namespace {

std::vector<std::string> ability_texts() {
  std::vector<std::string> out;
  auto c = qm::json::read_text<Champion>(real_file("cdragon-v1-champions-110_Varus_2021.json"));
  if (!c) return out;
  if (c->passive) out.push_back(c->passive->description);
  for (const auto& s : c->spells) {
    out.push_back(s.description);
    out.push_back(s.dynamicDescription);
  }
  return out;
}

void BM_CleanAbilityText(benchmark::State& state) {
  const auto texts = ability_texts();
  if (texts.empty()) return state.SkipWithError("the champion file is not present");
  std::size_t bytes = 0;
  for (const auto& t : texts) bytes += t.size();
  for (auto _ : state) {
    for (const auto& t : texts) benchmark::DoNotOptimize(qm::dragon::clean_ability_text(t));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CleanAbilityText)->Unit(benchmark::kMicrosecond);

void BM_CopyAbilityText(benchmark::State& state) {
  const auto texts = ability_texts();
  if (texts.empty()) return state.SkipWithError("the champion file is not present");
  std::size_t bytes = 0;
  for (const auto& t : texts) bytes += t.size();
  for (auto _ : state) {
    for (const auto& t : texts) benchmark::DoNotOptimize(std::string(t));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CopyAbilityText)->Unit(benchmark::kMicrosecond);

}  // namespace
