#include "commands/dragon/records.hpp"

namespace qm::dragon {

Result<std::vector<QueueInfo>> deserialize_queue_info_list(std::string_view text) {
  return read_document<std::vector<QueueInfo>>(text);
}
Result<std::vector<SummonerSpellInfo>> deserialize_summoner_spell_info_list(std::string_view text) {
  return read_document<std::vector<SummonerSpellInfo>>(text);
}
Result<std::vector<ItemInfo>> deserialize_item_info_list(std::string_view text) {
  return read_document<std::vector<ItemInfo>>(text);
}
Result<std::vector<RuneInfo>> deserialize_rune_info_list(std::string_view text) {
  return read_document<std::vector<RuneInfo>>(text);
}
Result<std::vector<RuneTreeFull>> deserialize_rune_tree_full_list(std::string_view text) {
  return read_document<std::vector<RuneTreeFull>>(text);
}
Result<ChampionAbilities> deserialize_champion_abilities(std::string_view text) {
  return read_document<ChampionAbilities>(text);
}

void serialize_queue_info(std::string& out, const QueueInfo& v) { json::write_to(out, v); }
void serialize_summoner_spell_info(std::string& out, const SummonerSpellInfo& v) { json::write_to(out, v); }
void serialize_item_info(std::string& out, const ItemInfo& v) { json::write_to(out, v); }
void serialize_rune_info(std::string& out, const RuneInfo& v) { json::write_to(out, v); }
void serialize_rune_tree_full(std::string& out, const RuneTreeFull& v) { json::write_to(out, v); }
void serialize_ability_slot(std::string& out, const AbilitySlot& v) { json::write_to(out, v); }
void serialize_champion_abilities(std::string& out, const ChampionAbilities& v) { json::write_to(out, v); }

std::string champion_abilities_to_json(ChampionAbilities&& abilities) {
  const ChampionAbilities owned = std::move(abilities);
  std::string out;
  out.reserve(128);
  serialize_champion_abilities(out, owned);
  return out;
}

}  // namespace qm::dragon
