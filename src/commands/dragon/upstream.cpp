#include "commands/dragon/upstream.hpp"

#include "commands/dragon/records.hpp"

namespace qm::dragon {

Result<SpellResponse> deserialize_spell_response(std::string_view body) {
  return read_document<SpellResponse>(body);
}
Result<ItemResponse> deserialize_item_response(std::string_view body) { return read_document<ItemResponse>(body); }
Result<std::vector<RuneTreeRaw>> deserialize_rune_tree_raw_list(std::string_view body) {
  return read_document<std::vector<RuneTreeRaw>>(body);
}
Result<ChampionJson> deserialize_champion_json(std::string_view body) { return read_document<ChampionJson>(body); }

}  // namespace qm::dragon
