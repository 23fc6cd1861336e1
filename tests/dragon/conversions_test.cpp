// From upstream records to what the page shows.
#include "commands/dragon/conversions.hpp"

#include <gtest/gtest.h>

namespace qm::dragon {
namespace {

TEST(CleanAbilityText, DropsMarkupStretches) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Deals {{ spell.damage }} magic damage", "Deals magic damage"},
      {"Gains @Bonus@ attack speed", "Gains attack speed"},
      {"Heals @Unclosed for the rest", "Heals"},
      {"A <b>bold</b> word", "A bold word"},
      {"Ends <here", "Ends"},
      {"no<br>space", "nospace"},
      {"keeps {x} as it is", "keeps {x} as it is"},
      {"a lone brace at the end {", "a lone brace at the end {"},
      {"closers } and > and }} stay", "closers } and > and }} stay"},
      {"{{{x}}}", "}"},
      {"{{}}empty block", "empty block"},
      {"before {{ never closed", "before"},
      {"{{ a <tag> inside }} gone", "gone"},
      {"<tag {{ inside> and }} after", "and }} after"},
      {"<tag @var> kept@", "kept"},
      {"{ {not a block}", "{ {not a block}"},
      {"<magicDamage>{{ qdamage }} magic damage</magicDamage>", "magic damage"},
      {"", ""},
      {"{{ only }} <markup/> @x@", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_ability_text(c.in), c.out) << c.in;
}

TEST(CleanAbilityText, CollapsesUnicodeWhiteSpace) {
  const char* spaces[] = {"\t",       "\n",           "\v",           "\f",           "\r",           " ",
                          "\xC2\x85", "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x85", "\xE2\x80\x8A",
                          "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (const char* s : spaces) {
    const std::string text = std::string(s) + "a" + s + s + "b" + s;
    EXPECT_EQ(clean_ability_text(text), "a b") << static_cast<int>(static_cast<unsigned char>(s[0]));
  }
  // Not white space: the zero-width space and the Mongolian vowel separator.
  EXPECT_EQ(clean_ability_text("a\xE2\x80\x8B" "b"), "a\xE2\x80\x8B" "b");
  EXPECT_EQ(clean_ability_text("a\xE1\xA0\x8E" "b"), "a\xE1\xA0\x8E" "b");
  // Nor an overlong tab: a broken sequence is kept byte for byte.
  EXPECT_EQ(clean_ability_text("a\xE0\x80\x89" "b"), "a\xE0\x80\x89" "b");
  EXPECT_EQ(clean_ability_text("  line one\r\n\tline   two  "), "line one line two");
  EXPECT_EQ(clean_ability_text(" \n\t "), "");
}

TEST(NormalizeGameAssetPath, LowersAndDropsTheAssetsPrefix) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"/lol-game-data/assets/ASSETS/Characters/Foo/HUD/Foo_P.png", "assets/characters/foo/hud/foo_p.png"},
      {"//LOL-Game-Data/Assets/x.png", "x.png"},
      {"/ASSETS/Perks/x.png", "assets/perks/x.png"},
      {"/lol-game-data/assets/", ""},
      {"lol-game-data/assets/lol-game-data/assets/x", "lol-game-data/assets/x"},
      {"/lol-game-data/assets//x", "/x"},
      {"/lol-game-data/assets", "lol-game-data/assets"},
      {"", ""},
      {"///", ""},
      {"/ÀÉ/ΟΔΟΣ", "àé/οδος"},
      {"/ΟΔΟΣ.png", "οδοσ.png"},  // "." is case-ignorable: the word goes on
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_game_asset_path(c.in), c.out) << c.in;
}

Spell spell(std::string key, std::string name) {
  return Spell{std::move(key), std::move(name), "/lol-game-data/assets/ASSETS/" + std::string("S.png"),
               std::string("<b>{{ d }}</b> hits")};
}

TEST(ChampionAbilities, SlotsFromSpellKeys) {
  ChampionJson j;
  j.spells = {spell("Q", "q1"), spell("w", "w"), spell("E", "e"), spell("r", "r"), spell("q", "q2"),
              spell("q1", "bad"), spell("", "bad"), spell("x", "bad"), spell("QQ", "bad")};
  auto a = champion_abilities_from_json(std::move(j));
  EXPECT_EQ(a.q.name, "q2");
  EXPECT_EQ(a.w.name, "w");
  EXPECT_EQ(a.e.name, "e");
  EXPECT_EQ(a.r.name, "r");
  EXPECT_EQ(a.q.icon, "assets/s.png");
  EXPECT_EQ(a.q.description, "hits");
  EXPECT_EQ(a.passive, AbilitySlot{});

  auto none = champion_abilities_from_json(ChampionJson{Passive{}, {spell("x", "x")}});
  EXPECT_EQ(none.q, AbilitySlot{});
  EXPECT_EQ(none.r, AbilitySlot{});
  EXPECT_EQ(none.passive, AbilitySlot{});  // a passive with nothing in it
}

TEST(ChampionAbilities, PassiveDescriptionGoesByPresence) {
  struct Case {
    std::optional<std::string> description, ability_description, out;
  };
  const Case cases[] = {
      {std::nullopt, "a <b>bold</b> word", "a bold word"},
      {"{{ only a block }}", "fallback", ""},
      {"", "fallback", ""},
      {"own", "fallback", "own"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    ChampionJson j;
    j.passive = Passive{"P", "//LOL-GAME-DATA/ASSETS/P.PNG", c.description, c.ability_description};
    auto a = champion_abilities_from_json(std::move(j));
    EXPECT_EQ(a.passive.description, c.out);
    EXPECT_EQ(a.passive.name, "P");
    EXPECT_EQ(a.passive.icon, "p.png");
  }
}

TEST(ItemInfoFromEntry, KeysAreSignedDecimalIntegers) {
  struct Case {
    const char* key;
    std::optional<std::int64_t> id;
  };
  const Case cases[] = {
      {"1001", 1001},
      {"+12", 12},
      {"-7", -7},
      {"007", 7},
      {"-0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"12a", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"1,001", std::nullopt},
      {"1.0", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // an Arabic-Indic digit
  };
  for (const auto& c : cases) {
    ItemEntry e{"n", "<stats>d</stats>", "p", Gold{3000, 2000, 2100, true}};
    auto info = item_info_from_entry(c.key, std::move(e));
    ASSERT_EQ(info.has_value(), c.id.has_value()) << c.key;
    if (!info) continue;
    EXPECT_EQ(*info, (ItemInfo{*c.id, "n", "<stats>d</stats>", "p", 3000, 2000, 2100, true})) << c.key;
  }
}

TEST(ItemInfoFromEntry, OnlyUnreadableKeysAreDropped) {
  ItemResponse r;
  r.data.entries = {{"7", ItemEntry{"a", "", "", {}}},
                    {"x", ItemEntry{"b", "", "", {}}},
                    {"007", ItemEntry{"c", "", "", Gold{0, 0, 0, false}}}};
  auto items = items_from_response(std::move(r));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, 7);
  EXPECT_EQ(items[1].id, 7);
  EXPECT_EQ(items[1].name, "c");
}

TEST(FlattenRuneTrees, EachTreeThenItsRunes) {
  auto rune = [](std::int64_t id) { return RuneInfo{id, "i", "r", std::string("s"), std::nullopt}; };
  std::vector<RuneTreeFull> trees;
  for (std::int64_t t : {8000, 8100}) {
    trees.push_back(RuneTreeFull{t, "T", "t.png", {{rune(t + 1), rune(t + 2), rune(t + 3)},
                                                    {rune(t + 4), rune(t + 5), rune(t + 6)}}});
  }
  trees.push_back(RuneTreeFull{9000, "Empty", "e.png", {}});
  auto flat = flatten_rune_trees(trees);
  std::vector<std::int64_t> ids;
  for (const auto& r : flat) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{8000, 8001, 8002, 8003, 8004, 8005, 8006, 8100, 8101, 8102, 8103,
                                            8104, 8105, 8106, 9000}));
  EXPECT_EQ(json::to_json_text(flat[0]), R"({"id":8000,"icon":"t.png","name":"T"})");
  EXPECT_EQ(flat[1], rune(8001));
  EXPECT_TRUE(flatten_rune_trees({}).empty());
}

}  // namespace
}  // namespace qm::dragon
