// The upstream documents: read strictly, skipped generously, failed whole.
#include "commands/dragon/upstream.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "commands/dragon/conversions.hpp"

namespace qm::dragon {
namespace {

// Each document read, then moved into its catalogue records and written, so
// that one text shows everything that was read.
Result<std::string> items_doc(std::string_view t) {
  auto r = deserialize_item_response(t);
  if (!r) return std::move(r).take_error();
  return json::to_json_text(items_from_response(std::move(*r)));
}
Result<std::string> spells_doc(std::string_view t) {
  auto r = deserialize_spell_response(t);
  if (!r) return std::move(r).take_error();
  return json::to_json_text(summoner_spells_from_response(std::move(*r)));
}
Result<std::string> runes_doc(std::string_view t) {
  auto r = deserialize_rune_tree_raw_list(t);
  if (!r) return std::move(r).take_error();
  return json::to_json_text(rune_trees_from_raw(std::move(*r)));
}
Result<std::string> champion_doc(std::string_view t) {
  auto r = deserialize_champion_json(t);
  if (!r) return std::move(r).take_error();
  return json::to_json_text(champion_abilities_from_json(std::move(*r)));
}

struct Case {
  const char* what;
  std::function<Result<std::string>(std::string_view)> read;
  std::string in;
  std::string out;  // written catalogue, or a part of the error
  bool ok;
};

std::string item(const std::string& gold, const std::string& extra = R"(,"plaintext":"p")") {
  return R"({"name":"n","description":"d")" + extra + R"(,"gold":)" + gold + "}";
}
const std::string kGold = R"({"base":2000,"total":3000,"sell":2100,"purchasable":true})";
std::string one_item(const std::string& entry) { return R"({"data":{"3031":)" + entry + "}}"; }
const std::string kItemOut =
    R"([{"id":3031,"name":"n","description":"d","plaintext":"p","gold_total":3000,"gold_base":2000,)"
    R"("gold_sell":2100,"purchasable":true}])";

std::string spell(const std::string& key) {
  return R"({"data":{"SummonerFlash":{"id":"SummonerFlash","name":"Flash","description":"d","modes":["CLASSIC"],)"
         R"("key":)" +
         key + "}}}";
}

std::string tree(const std::string& rune) {
  return R"([{"id":8100,"key":"Domination","icon":"t.png","name":"T","slots":[{"runes":[)" + rune + "]}]}]";
}
std::string tree_out(const std::string& rune) {
  return R"([{"id":8100,"name":"T","icon":"t.png","slots":[[)" + rune + "]]}]";
}

const std::string kNull = R"({"icon":null,"name":null,"description":null})";
std::string abilities(const std::string& passive, const std::string& q) {
  return R"({"passive":)" + passive + R"(,"q":)" + q + R"(,"w":)" + kNull + R"(,"e":)" + kNull + R"(,"r":)" +
         kNull + "}";
}

TEST(UpstreamDocuments, ReadByTheirRules) {
  const Case cases[] = {
      // Items and their gold.
      {"an item", items_doc, one_item(item(kGold)), kItemOut, true},
      {"no plaintext gives the empty text", items_doc, one_item(item(kGold, "")),
       R"([{"id":3031,"name":"n","description":"d","plaintext":"","gold_total":3000,"gold_base":2000,)"
       R"("gold_sell":2100,"purchasable":true}])",
       true},
      {"a null plaintext fails the document", items_doc, one_item(item(kGold, R"(,"plaintext":null)")),
       "ItemEntry.plaintext: expected a string, found null", false},
      {"gold as an array", items_doc, one_item(item("[3000,2000,2100,true]")), kItemOut, true},
      {"gold as a short array", items_doc, one_item(item("[3000,2000,2100]")),
       "Gold: array form has 3 elements, 4 expected", false},
      {"gold null", items_doc, one_item(item("null")), "Gold: expected struct Gold, found null", false},
      {"no gold", items_doc, one_item(R"({"name":"n","description":"d"})"),
       "ItemEntry: missing required member `gold`", false},
      {"a negative total", items_doc, one_item(item(R"({"total":-1,"base":0,"sell":0,"purchasable":false})")),
       R"("gold_total":-1)", true},
      {"3000.0", items_doc, one_item(item(R"({"total":3000.0,"base":0,"sell":0,"purchasable":false})")),
       "Gold.total: expected a signed 64-bit integer, found a number with a fraction or exponent", false},
      {"3e3", items_doc, one_item(item(R"({"total":3e3,"base":0,"sell":0,"purchasable":false})")),
       "found a number with a fraction or exponent", false},
      {"the string 3000", items_doc, one_item(item(R"({"total":"3000","base":0,"sell":0,"purchasable":false})")),
       "found a string", false},
      {"2^63", items_doc,
       one_item(item(R"({"total":9223372036854775808,"base":0,"sell":0,"purchasable":false})")),
       "found an integer out of range", false},
      {"true as a total", items_doc, one_item(item(R"({"total":true,"base":0,"sell":0,"purchasable":false})")),
       "found a boolean", false},
      {"null as a total", items_doc, one_item(item(R"({"total":null,"base":0,"sell":0,"purchasable":false})")),
       "found null", false},
      {"two names in one item", items_doc,
       one_item(R"({"name":"n","name":"m","description":"d","gold":)" + kGold + "}"), "repeated member `name`",
       false},
      {"two items under one key: the later stays, in the first place", items_doc,
       R"({"data":{"3031":)" + item(kGold) + R"(,"1001":)" + item(kGold) + R"(,"3031":)" +
           item(kGold, R"(,"plaintext":"later")") + "}}",
       R"([{"id":3031,"name":"n","description":"d","plaintext":"later",)", true},
      {"unknown members at every level", items_doc,
       R"({"type":"item","basic":{"a":[{"b":{}}]},"data":{"3031":{"into":["1"],"maps":{"11":true},)"
       R"("name":"n","description":"d","plaintext":"p","gold":{"total":3000,"base":2000,"sell":2100,)"
       R"("purchasable":true,"x":[null]}}},"tree":[]})",
       kItemOut, true},
      {"an empty data object", items_doc, R"({"data":{}})", "[]", true},
      {"no data", items_doc, R"({"type":"item"})", "ItemResponse: missing required member `data`", false},
      {"data as an array", items_doc, R"({"data":[]})", "ItemResponse.data: expected an object, found an array",
       false},
      {"white space after the document", items_doc, one_item(item(kGold)) + "\r\n", kItemOut, true},
      {"a second document", items_doc, one_item(item(kGold)) + "{}", "malformed JSON", false},
      {"not JSON at all", items_doc, "<html>502 Bad Gateway</html>", "malformed JSON at line 1 column 1", false},
      {"the document as a number", items_doc, "5", "ItemResponse: expected struct ItemResponse", false},
      // Summoner spells.
      {"a key that is text", spells_doc, spell(R"("4")"),
       R"([{"key":"4","id":"SummonerFlash","name":"Flash","description":"d","modes":["CLASSIC"]}])", true},
      {"a key that is a number", spells_doc, spell("4"), "SpellEntry.key: expected a string, found an integer",
       false},
      {"no modes", spells_doc,
       R"({"data":{"SummonerFlash":{"key":"4","id":"SummonerFlash","name":"Flash","description":"d"}}})",
       "SpellEntry: missing required member `modes`", false},
      // Rune trees.
      {"a rune with both descriptions", runes_doc,
       tree(R"({"id":8112,"key":"E","icon":"i","name":"E","shortDesc":"s","longDesc":"l"})"),
       tree_out(R"({"id":8112,"icon":"i","name":"E","shortDesc":"s","longDesc":"l"})"), true},
      {"a null shortDesc and an absent one are both none", runes_doc,
       tree(R"({"id":1,"icon":"i","name":"a","shortDesc":null},{"id":2,"icon":"i","name":"b"})"),
       tree_out(R"({"id":1,"icon":"i","name":"a"},{"id":2,"icon":"i","name":"b"})"), true},
      {"a shortDesc of 5", runes_doc, tree(R"({"id":1,"icon":"i","name":"a","shortDesc":5})"),
       "RuneEntry.shortDesc: expected a string, found an integer", false},
      {"a rune without icon", runes_doc, tree(R"({"id":1,"name":"a"})"), "RuneEntry: missing required member `icon`",
       false},
      {"a rune id of 8.0", runes_doc, tree(R"({"id":8.0,"icon":"i","name":"a"})"),
       "found a number with a fraction or exponent", false},
      {"an empty rune document", runes_doc, "[]", "[]", true},
      {"a tree without rows", runes_doc, R"([{"id":1,"icon":"i","name":"n","slots":[]}])",
       R"([{"id":1,"name":"n","icon":"i","slots":[]}])", true},
      {"the rune document as an object", runes_doc, "{}", "expected an array, found an object", false},
      {"a slot without runes", runes_doc, R"([{"id":1,"icon":"i","name":"n","slots":[{}]}])",
       "RuneSlot: missing required member `runes`", false},
      // Champions.
      {"no passive", champion_doc, R"({"spells":[]})", abilities(kNull, kNull), true},
      {"a null passive", champion_doc, R"({"passive":null,"spells":[]})", abilities(kNull, kNull), true},
      {"no spells", champion_doc, R"({"passive":{}})", "ChampionJson: missing required member `spells`", false},
      {"a spell without spellKey", champion_doc, R"({"spells":[{"name":"n"}]})",
       "Spell: missing required member `spellKey`", false},
      {"a spellKey that is not text", champion_doc, R"({"spells":[{"spellKey":1}]})",
       "Spell.spellKey: expected a string, found an integer", false},
      {"a spell whose name is null", champion_doc, R"({"spells":[{"spellKey":"q","name":null,"description":"d"}]})",
       abilities(kNull, R"({"icon":null,"name":null,"description":"d"})"), true},
      {"a passive member of the wrong kind", champion_doc, R"({"passive":{"name":7},"spells":[]})",
       "Passive.name: expected a string, found an integer", false},
      {"the passive as a string", champion_doc, R"({"passive":"x","spells":[]})",
       "Passive: expected struct Passive, found a string", false},
      {"repeated members that we do not read", champion_doc,
       R"({"spells":[{"spellKey":"q","formulas":{"":1,"":2,"":{"":3}}}]})",
       abilities(kNull, kNull), true},
  };
  for (const auto& c : cases) {
    auto r = c.read(c.in);
    if (c.ok) {
      ASSERT_TRUE(r) << c.what << ": " << r.error();
      EXPECT_NE(r->find(c.out), std::string::npos) << c.what << ": " << *r;
    } else {
      ASSERT_FALSE(r) << c.what << " read as " << *r;
      EXPECT_NE(r.error().find(c.out), std::string::npos) << c.what << ": " << r.error();
    }
  }
}

}  // namespace
}  // namespace qm::dragon
