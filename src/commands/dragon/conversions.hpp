#pragma once
// From upstream records to catalogue records. All pure: no I/O, no state,
// no failure; an item whose key is not a number is the only input dropped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dragon/records.hpp"
#include "commands/dragon/upstream.hpp"

namespace qm::dragon {

// Drops template blocks "{{ … }}", variables "@…@" and tags "<…>" (an opener
// without its closer drops the rest), then collapses every run of Unicode
// white space into one space and trims both ends.
std::string clean_ability_text(std::string_view text);

// Lower-cases (full Unicode mapping), drops every leading "/", then one
// leading "lol-game-data/assets/": the form a CdGameAsset request takes.
std::string normalize_game_asset_path(std::string_view path);

// The five slots: the passive, then each spell whose key is one letter q, w,
// e or r in either case (a later spell with the same letter wins).
ChampionAbilities champion_abilities_from_json(ChampionJson&& champion);

// None when the key is not an optional sign and decimal digits within the
// signed 64-bit range.
std::optional<ItemInfo> item_info_from_entry(std::string key, ItemEntry&& entry);

// Every tree followed by the runes of its rows, in order.
std::vector<RuneInfo> flatten_rune_trees(const std::vector<RuneTreeFull>& trees);

// The plain moves of members, in the document's order.
std::vector<SummonerSpellInfo> summoner_spells_from_response(SpellResponse&& response);
std::vector<ItemInfo> items_from_response(ItemResponse&& response);
std::vector<RuneTreeFull> rune_trees_from_raw(std::vector<RuneTreeRaw>&& trees);

}  // namespace qm::dragon
