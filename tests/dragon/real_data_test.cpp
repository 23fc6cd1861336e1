// The public documents as they are served (copies in tests/data/real):
// they read, give the counts they hold, and what we write reads back to the
// same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/dragon/dragon.hpp"

namespace qm::dragon {
namespace {

std::optional<std::string> real_file(const char* name) {
  const auto path = std::filesystem::path(QM_REAL_DATA) / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The copies are part of the repository: a missing one is a broken checkout,
// not a reason to skip.
#define REAL_FILE(var, name)   \
  auto var = real_file(name);  \
  ASSERT_TRUE(var) << name << " is missing from " QM_REAL_DATA

// Written, read back with the catalogue reader, written again: the same bytes.
template <class T>
void expect_stable(const T& value) {
  const std::string first = json::to_json_text(value);
  auto back = read_document<T>(first);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(json::to_json_text(*back), first);
}

TEST(RealData, Items) {
  REAL_FILE(text, "ddragon-15.12.1-pt_BR-item.json");
  auto doc = deserialize_item_response(*text);
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(doc->data.entries.size(), 619u);
  auto items = items_from_response(std::move(*doc));
  EXPECT_EQ(items.size(), 619u);  // every key is a number
  EXPECT_EQ(items[0].id, 1001);
  EXPECT_EQ(items[0].gold_total, 300);
  EXPECT_EQ(items[0].gold_sell, 210);
  EXPECT_TRUE(items[0].purchasable);
  EXPECT_NE(items[0].description.find('<'), std::string::npos);  // \u003C read as "<", markup kept
  expect_stable(items);
}

TEST(RealData, SummonerSpells) {
  REAL_FILE(text, "ddragon-15.12.1-pt_BR-summoner.json");
  auto doc = deserialize_spell_response(*text);
  ASSERT_TRUE(doc) << doc.error();
  auto spells = summoner_spells_from_response(std::move(*doc));
  ASSERT_EQ(spells.size(), 18u);
  bool flash = false;
  for (const auto& s : spells) flash = flash || (s.id == "SummonerFlash" && s.key == "4" && !s.modes.empty());
  EXPECT_TRUE(flash);
  expect_stable(spells);
}

TEST(RealData, RuneTrees) {
  REAL_FILE(text, "ddragon-15.12.1-pt_BR-runesReforged.json");
  auto doc = deserialize_rune_tree_raw_list(*text);
  ASSERT_TRUE(doc) << doc.error();
  auto trees = rune_trees_from_raw(std::move(*doc));
  ASSERT_EQ(trees.size(), 5u);
  std::size_t runes = 0;
  for (const auto& t : trees) {
    EXPECT_EQ(t.slots.size(), 4u);
    for (const auto& row : t.slots) runes += row.size();
  }
  EXPECT_EQ(runes, 61u);
  EXPECT_EQ(flatten_rune_trees(trees).size(), 66u);
  EXPECT_TRUE(trees[0].icon.starts_with("perk-images/Styles/"));
  expect_stable(trees);
  expect_stable(flatten_rune_trees(trees));
}

TEST(RealData, Queues) {
  REAL_FILE(text, "riot-docs-queues_2025-01.json");
  auto queues = deserialize_queue_info_list(*text);
  ASSERT_TRUE(queues) << queues.error();
  ASSERT_EQ(queues->size(), 96u);
  EXPECT_EQ(queues->at(0).queueId, 0);
  EXPECT_EQ(queues->at(0).description, std::nullopt);  // null in the file
  expect_stable(*queues);
}

TEST(RealData, ChampionAbilities) {
  REAL_FILE(text, "cdragon-v1-champions-110_Varus_2021.json");
  auto doc = deserialize_champion_json(*text);  // repeated "" keys inside `formulas` are skipped
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(doc->spells.size(), 4u);
  auto a = champion_abilities_from_json(std::move(*doc));
  EXPECT_EQ(a.passive.name, "Living Vengeance");
  EXPECT_EQ(a.passive.icon, "assets/characters/varus/hud/icons2d/varuspassive.png");
  EXPECT_EQ(a.q.name, "Piercing Arrow");
  EXPECT_EQ(a.q.icon, "assets/characters/varus/hud/icons2d/varusq.png");
  for (const AbilitySlot* s : {&a.passive, &a.q, &a.w, &a.e, &a.r}) {
    ASSERT_TRUE(s->description);
    EXPECT_FALSE(s->description->empty());
    EXPECT_EQ(s->description->find_first_of("<>@"), std::string::npos) << *s->description;
    EXPECT_EQ(s->description->find("{{"), std::string::npos) << *s->description;
    EXPECT_EQ(s->description->find("  "), std::string::npos) << *s->description;
    // The icon is a request the page can make.
    auto url = asset_remote_url(CdGameAsset{*s->icon}, "11.11.1", DragonOrigins{"https://d", "https://c"});
    EXPECT_TRUE(url) << url.error();
  }
  const std::string once = champion_abilities_to_json(ChampionAbilities(a));
  auto back = deserialize_champion_abilities(once);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, a);
  EXPECT_EQ(champion_abilities_to_json(std::move(*back)), once);
}

TEST(RealData, PlaceholderChampion) {
  REAL_FILE(text, "cdragon-v1-champions-minus1_None_2021.json");
  auto doc = deserialize_champion_json(*text);
  ASSERT_TRUE(doc) << doc.error();
  auto a = champion_abilities_from_json(std::move(*doc));
  EXPECT_EQ(a.passive, (AbilitySlot{"", "", ""}));  // a passive of empty texts
  EXPECT_EQ(a.q, AbilitySlot{});                     // its spells have empty keys
  EXPECT_EQ(a.r, AbilitySlot{});
}

}  // namespace
}  // namespace qm::dragon
