#pragma once
// The records that the four upstream static-data documents are read into:
// Data Dragon's summoner-spell, item and rune-tree documents and
// CommunityDragon's champion game-data document. They are read only, never
// written, and live only until they are turned into catalogue records.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/record.hpp"

namespace qm::dragon {

struct Gold {
  std::int64_t total = 0;
  std::int64_t base = 0;
  std::int64_t sell = 0;
  bool purchasable = false;
  bool operator==(const Gold&) const = default;
};

struct ItemEntry {
  std::string name;
  std::string description;
  std::string plaintext;  // empty when the member is absent; null fails
  Gold gold;
  bool operator==(const ItemEntry&) const = default;
};

// `data` keeps the document's order; a repeated key keeps the later entry.
struct ItemResponse {
  json::OrderedMap<ItemEntry> data;
};

struct SpellEntry {
  std::string key;  // text: a number here fails the document
  std::string id;
  std::string name;
  std::string description;
  std::vector<std::string> modes;
  bool operator==(const SpellEntry&) const = default;
};

struct SpellResponse {
  json::OrderedMap<SpellEntry> data;
};

struct RuneEntry {
  std::int64_t id = 0;
  std::string icon;
  std::string name;
  std::optional<std::string> shortDesc;
  std::optional<std::string> longDesc;
};

struct RuneSlot {
  std::vector<RuneEntry> runes;
};

struct RuneTreeRaw {
  std::int64_t id = 0;
  std::string icon;
  std::string name;
  std::vector<RuneSlot> slots;
};

struct Passive {
  std::optional<std::string> name;
  std::optional<std::string> abilityIconPath;
  std::optional<std::string> description;
  std::optional<std::string> abilityDescription;
};

struct Spell {
  std::string spellKey;
  std::optional<std::string> name;
  std::optional<std::string> abilityIconPath;
  std::optional<std::string> description;
};

struct ChampionJson {
  std::optional<Passive> passive;
  std::vector<Spell> spells;
};

// The four document readers: the whole body, one value, only white space
// after it; a problem at any depth fails the whole document.
Result<SpellResponse> deserialize_spell_response(std::string_view body);
Result<ItemResponse> deserialize_item_response(std::string_view body);
Result<std::vector<RuneTreeRaw>> deserialize_rune_tree_raw_list(std::string_view body);
Result<ChampionJson> deserialize_champion_json(std::string_view body);

}  // namespace qm::dragon

namespace qm::json {

template <>
struct Record<dragon::Gold> {
  using T = dragon::Gold;
  static constexpr std::string_view name = "Gold";
  static constexpr std::string_view expected = "struct Gold";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("total", &T::total), required("base", &T::base),
                                                 required("sell", &T::sell),
                                                 required("purchasable", &T::purchasable));
};

template <>
struct Record<dragon::ItemEntry> {
  using T = dragon::ItemEntry;
  static constexpr std::string_view name = "ItemEntry";
  static constexpr std::string_view expected = "struct ItemEntry";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("name", &T::name), required("description", &T::description),
                      defaulted_if_absent("plaintext", &T::plaintext), required("gold", &T::gold));
};

template <>
struct Record<dragon::ItemResponse> {
  using T = dragon::ItemResponse;
  static constexpr std::string_view name = "ItemResponse";
  static constexpr std::string_view expected = "struct ItemResponse";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("data", &T::data));
};

template <>
struct Record<dragon::SpellEntry> {
  using T = dragon::SpellEntry;
  static constexpr std::string_view name = "SpellEntry";
  static constexpr std::string_view expected = "struct SpellEntry";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("key", &T::key), required("id", &T::id), required("name", &T::name),
                      required("description", &T::description), required("modes", &T::modes));
};

template <>
struct Record<dragon::SpellResponse> {
  using T = dragon::SpellResponse;
  static constexpr std::string_view name = "SpellResponse";
  static constexpr std::string_view expected = "struct SpellResponse";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("data", &T::data));
};

template <>
struct Record<dragon::RuneEntry> {
  using T = dragon::RuneEntry;
  static constexpr std::string_view name = "RuneEntry";
  static constexpr std::string_view expected = "struct RuneEntry";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("id", &T::id), required("icon", &T::icon), required("name", &T::name),
                      optional("shortDesc", &T::shortDesc), optional("longDesc", &T::longDesc));
};

template <>
struct Record<dragon::RuneSlot> {
  using T = dragon::RuneSlot;
  static constexpr std::string_view name = "RuneSlot";
  static constexpr std::string_view expected = "struct RuneSlot";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("runes", &T::runes));
};

template <>
struct Record<dragon::RuneTreeRaw> {
  using T = dragon::RuneTreeRaw;
  static constexpr std::string_view name = "RuneTreeRaw";
  static constexpr std::string_view expected = "struct RuneTreeRaw";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("id", &T::id), required("icon", &T::icon),
                                                 required("name", &T::name), required("slots", &T::slots));
};

template <>
struct Record<dragon::Passive> {
  using T = dragon::Passive;
  static constexpr std::string_view name = "Passive";
  static constexpr std::string_view expected = "struct Passive";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(optional("name", &T::name), optional("abilityIconPath", &T::abilityIconPath),
                      optional("description", &T::description),
                      optional("abilityDescription", &T::abilityDescription));
};

template <>
struct Record<dragon::Spell> {
  using T = dragon::Spell;
  static constexpr std::string_view name = "Spell";
  static constexpr std::string_view expected = "struct Spell";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("spellKey", &T::spellKey), optional("name", &T::name),
                      optional("abilityIconPath", &T::abilityIconPath), optional("description", &T::description));
};

template <>
struct Record<dragon::ChampionJson> {
  using T = dragon::ChampionJson;
  static constexpr std::string_view name = "ChampionJson";
  static constexpr std::string_view expected = "struct ChampionJson";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(optional("passive", &T::passive), required("spells", &T::spells));
};

}  // namespace qm::json
