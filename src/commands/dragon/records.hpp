#pragma once
// The catalogue records: what the static-data commands answer and what the
// cache files hold, in one JSON form. Reading is strict (see json/record.hpp);
// writing is compact, in declared order, straight into one buffer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/record.hpp"

namespace qm::dragon {

struct QueueInfo {
  std::int64_t queueId = 0;
  std::string map;
  std::optional<std::string> description;  // written as null when absent
  bool operator==(const QueueInfo&) const = default;
};

struct SummonerSpellInfo {
  std::string key;
  std::string id;
  std::string name;
  std::string description;
  std::vector<std::string> modes;
  bool operator==(const SummonerSpellInfo&) const = default;
};

struct ItemInfo {
  std::int64_t id = 0;
  std::string name;
  std::string description;
  std::string plaintext;
  std::int64_t gold_total = 0;
  std::int64_t gold_base = 0;
  std::int64_t gold_sell = 0;
  bool purchasable = false;
  bool operator==(const ItemInfo&) const = default;
};

// One rune; in the flat rune list also one rune tree (without descriptions).
struct RuneInfo {
  std::int64_t id = 0;
  std::string icon;
  std::string name;
  std::optional<std::string> shortDesc;  // left out of the object when absent
  std::optional<std::string> longDesc;   // likewise
  bool operator==(const RuneInfo&) const = default;
};

struct RuneTreeFull {
  std::int64_t id = 0;
  std::string name;
  std::string icon;
  std::vector<std::vector<RuneInfo>> slots;  // one list per row, in order
  bool operator==(const RuneTreeFull&) const = default;
};

struct AbilitySlot {
  std::optional<std::string> icon;  // a CdGameAsset path
  std::optional<std::string> name;
  std::optional<std::string> description;  // cleaned text
  bool operator==(const AbilitySlot&) const = default;
};

// Always all five slots; an unfilled one is three nulls, never null itself.
struct ChampionAbilities {
  AbilitySlot passive;
  AbilitySlot q;
  AbilitySlot w;
  AbilitySlot e;
  AbilitySlot r;
  bool operator==(const ChampionAbilities&) const = default;
};

// ---- reading: one whole cache file or upstream body; only white space may
// follow the value. Errors name the record, the member and the line and column.

Result<std::vector<QueueInfo>> deserialize_queue_info_list(std::string_view text);
Result<std::vector<SummonerSpellInfo>> deserialize_summoner_spell_info_list(std::string_view text);
Result<std::vector<ItemInfo>> deserialize_item_info_list(std::string_view text);
Result<std::vector<RuneInfo>> deserialize_rune_info_list(std::string_view text);
Result<std::vector<RuneTreeFull>> deserialize_rune_tree_full_list(std::string_view text);
Result<ChampionAbilities> deserialize_champion_abilities(std::string_view text);

// The rule every reader of this area uses; for other shapes of the records.
template <class T>
Result<T> read_document(std::string_view text) {
  return json::read_text<T>(text, json::ReadOptions{json::default_max_depth, true});
}

// ---- writing: appends to `out`; a list is a JSON array in list order.

void serialize_queue_info(std::string& out, const QueueInfo& v);
void serialize_summoner_spell_info(std::string& out, const SummonerSpellInfo& v);
void serialize_item_info(std::string& out, const ItemInfo& v);
void serialize_rune_info(std::string& out, const RuneInfo& v);
void serialize_rune_tree_full(std::string& out, const RuneTreeFull& v);
void serialize_ability_slot(std::string& out, const AbilitySlot& v);
void serialize_champion_abilities(std::string& out, const ChampionAbilities& v);

// A list of records (the answer's text and the cache file's bytes) is written
// with json::to_json_text, in a buffer that starts with room for 128 bytes.

// The answer of dd_get_champion_abilities: the record is taken over and released.
std::string champion_abilities_to_json(ChampionAbilities&& abilities);

}  // namespace qm::dragon

namespace qm::json {

template <>
struct Record<dragon::QueueInfo> {
  using T = dragon::QueueInfo;
  static constexpr std::string_view name = "QueueInfo";
  static constexpr std::string_view expected = "struct QueueInfo";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("queueId", &T::queueId), required("map", &T::map),
                                                 optional("description", &T::description));
};

template <>
struct Record<dragon::SummonerSpellInfo> {
  using T = dragon::SummonerSpellInfo;
  static constexpr std::string_view name = "SummonerSpellInfo";
  static constexpr std::string_view expected = "struct SummonerSpellInfo";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("key", &T::key), required("id", &T::id), required("name", &T::name),
                      required("description", &T::description), required("modes", &T::modes));
};

template <>
struct Record<dragon::ItemInfo> {
  using T = dragon::ItemInfo;
  static constexpr std::string_view name = "ItemInfo";
  static constexpr std::string_view expected = "struct ItemInfo";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(
      required("id", &T::id), required("name", &T::name), required("description", &T::description),
      required("plaintext", &T::plaintext), required("gold_total", &T::gold_total),
      required("gold_base", &T::gold_base), required("gold_sell", &T::gold_sell),
      required("purchasable", &T::purchasable));
};

template <>
struct Record<dragon::RuneInfo> {
  using T = dragon::RuneInfo;
  static constexpr std::string_view name = "RuneInfo";
  static constexpr std::string_view expected = "struct RuneInfo";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("id", &T::id), required("icon", &T::icon), required("name", &T::name),
                      optional("shortDesc", &T::shortDesc, WriteAbsent::omit),
                      optional("longDesc", &T::longDesc, WriteAbsent::omit));
};

template <>
struct Record<dragon::RuneTreeFull> {
  using T = dragon::RuneTreeFull;
  static constexpr std::string_view name = "RuneTreeFull";
  static constexpr std::string_view expected = "struct RuneTreeFull";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("id", &T::id), required("name", &T::name),
                                                 required("icon", &T::icon), required("slots", &T::slots));
};

template <>
struct Record<dragon::AbilitySlot> {
  using T = dragon::AbilitySlot;
  static constexpr std::string_view name = "AbilitySlot";
  static constexpr std::string_view expected = "struct AbilitySlot";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(optional("icon", &T::icon), optional("name", &T::name),
                                                 optional("description", &T::description));
};

template <>
struct Record<dragon::ChampionAbilities> {
  using T = dragon::ChampionAbilities;
  static constexpr std::string_view name = "ChampionAbilities";
  static constexpr std::string_view expected = "struct ChampionAbilities";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("passive", &T::passive), required("q", &T::q), required("w", &T::w),
                      required("e", &T::e), required("r", &T::r));
};

}  // namespace qm::json
