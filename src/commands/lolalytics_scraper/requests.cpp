#include "commands/lolalytics_scraper/requests.hpp"

#include <initializer_list>
#include <utility>

namespace qm {

std::optional<std::string> path_segment_problem(std::string_view text) {
  if (text.empty() || text == "." || text == "..") {
    return std::string("expected a path segment, found an empty text, \".\" or \"..\"");
  }
  return std::nullopt;
}

namespace {

using Segments = std::initializer_list<std::pair<std::string_view, const std::string*>>;

std::optional<std::string> check_segments(std::string_view record, Segments segments) {
  for (const auto& [name, text] : segments) {
    if (auto problem = path_segment_problem(*text)) {
      return std::string(record) + "." + std::string(name) + ": " + *problem;
    }
  }
  return std::nullopt;
}

}  // namespace
}  // namespace qm

namespace qm::json {

std::optional<std::string> Codec<OpponentBuildRequest>::read(const Json& j, OpponentBuildRequest& out) {
  if (auto e = read_record_into(j, out)) return e;
  return check_segments(Record<OpponentBuildRequest>::name, {{"slug", &out.slug}, {"opponent", &out.opponent}});
}

std::optional<std::string> Codec<ChampionSynergyRequest>::read(const Json& j, ChampionSynergyRequest& out) {
  if (auto e = read_record_into(j, out)) return e;
  return check_segments(Record<ChampionSynergyRequest>::name, {{"slug", &out.slug}});
}

std::optional<std::string> Codec<PathSegment>::read(const Json& j, PathSegment& out) {
  if (auto e = read_value(j, out.text)) return e;
  return path_segment_problem(out.text);
}

}  // namespace qm::json
