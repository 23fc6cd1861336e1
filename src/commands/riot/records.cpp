#include "commands/riot/records.hpp"

#include <tuple>

namespace qm::riot {
namespace {

template <class R>
std::optional<std::size_t> field_of(std::string_view name) {
  std::optional<std::size_t> found;
  std::size_t i = 0;
  std::apply(
      [&](const auto&... f) {
        ((found ? void() : (f.name == name ? void(found = i) : void()), ++i), ...);
      },
      json::Record<R>::fields);
  return found;
}

}  // namespace

std::optional<std::size_t> match_info_field(std::string_view name) { return field_of<MatchInfo>(name); }
std::optional<std::size_t> match_participant_field(std::string_view name) {
  return field_of<MatchParticipant>(name);
}

}  // namespace qm::riot
