#pragma once
// The two statistics requests that the page sends as one record in the
// argument `request`. Input only: they are read from the page and never
// written back.
//
// Both are read by the strict record rules; the array form must hold every
// member (a short array is the wrong length, not a missing member), and the
// messages name the records as "struct OpponentBuildRequest" and "struct
// ChampionSynergyRequest". Besides that, the members that become path segments
// (`slug`, `opponent`) must be usable as one segment: an empty text, "." or
// ".." would be folded into a neighbouring segment by the URL layer and ask
// the relay for another resource, so the record refuses them.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace qm {

struct OpponentBuildRequest {
  std::string slug;
  std::string opponent;
  std::string tier;
  std::string region;
  std::string lane;
  std::string opponentLane;
  std::string patch;
};

struct ChampionSynergyRequest {
  std::string slug;
  std::string tier;
  std::string region;
  std::string lane;
  std::string patch;
};

// Why `text` cannot be one path segment, or nothing when it can.
std::optional<std::string> path_segment_problem(std::string_view text);

// A required text argument that becomes one path segment (`slug`).
struct PathSegment {
  std::string text;
};

}  // namespace qm

namespace qm::json {

template <>
struct Record<OpponentBuildRequest> {
  static constexpr std::string_view name = "OpponentBuildRequest";
  static constexpr std::string_view expected = "struct OpponentBuildRequest";
  static constexpr std::string_view length_expected = "struct OpponentBuildRequest with 7 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(
      required("slug", &OpponentBuildRequest::slug), required("opponent", &OpponentBuildRequest::opponent),
      required("tier", &OpponentBuildRequest::tier), required("region", &OpponentBuildRequest::region),
      required("lane", &OpponentBuildRequest::lane), required("opponentLane", &OpponentBuildRequest::opponentLane),
      required("patch", &OpponentBuildRequest::patch));
};

template <>
struct Record<ChampionSynergyRequest> {
  static constexpr std::string_view name = "ChampionSynergyRequest";
  static constexpr std::string_view expected = "struct ChampionSynergyRequest";
  static constexpr std::string_view length_expected = "struct ChampionSynergyRequest with 5 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(
      required("slug", &ChampionSynergyRequest::slug), required("tier", &ChampionSynergyRequest::tier),
      required("region", &ChampionSynergyRequest::region), required("lane", &ChampionSynergyRequest::lane),
      required("patch", &ChampionSynergyRequest::patch));
};

// The records are read by the strict reader, then their segment members are
// checked; `read_value` (and so the dispatcher) goes through these.
template <>
struct Codec<OpponentBuildRequest> {
  static std::optional<std::string> read(const Json& j, OpponentBuildRequest& out);
};

template <>
struct Codec<ChampionSynergyRequest> {
  static std::optional<std::string> read(const Json& j, ChampionSynergyRequest& out);
};

template <>
struct Codec<PathSegment> {
  static std::optional<std::string> read(const Json& j, PathSegment& out);
};

}  // namespace qm::json
