// The catalogue records: what the page receives and the cache files hold.
#include "commands/dragon/records.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace qm::dragon {
namespace {

// Reads a whole text as T and writes it again: the canonical form of what
// was read, or the reader's error.
template <class T>
Result<std::string> reread(std::string_view text) {
  auto r = read_document<T>(text);
  if (!r) return std::move(r).take_error();
  return json::to_json_text(*r);
}

struct Case {
  const char* what;
  std::function<Result<std::string>(std::string_view)> read;
  std::string in;
  std::string out;  // the text written back, or a part of the error
  bool ok;
};

const auto queues = reread<std::vector<QueueInfo>>;
const auto spells = reread<std::vector<SummonerSpellInfo>>;
const auto items = reread<std::vector<ItemInfo>>;
const auto runes = reread<std::vector<RuneInfo>>;
const auto trees = reread<std::vector<RuneTreeFull>>;
const auto abilities = reread<ChampionAbilities>;

const std::string kQueue = R"({"queueId":420,"map":"Summoner's Rift","description":"5v5 Ranked Solo games"})";
const std::string kItem =
    R"({"id":1001,"name":"Boots","description":"<mainText>x</mainText>","plaintext":"p",)"
    R"("gold_total":300,"gold_base":300,"gold_sell":210,"purchasable":true})";
const std::string kEmptySlot = R"({"icon":null,"name":null,"description":null})";

std::string all_slots(const std::string& q) {
  return R"({"passive":)" + kEmptySlot + R"(,"q":)" + q + R"(,"w":)" + kEmptySlot + R"(,"e":)" + kEmptySlot +
         R"(,"r":)" + kEmptySlot + "}";
}

TEST(CatalogueRecords, ReadThenWriteFollowsTheRules) {
  const Case cases[] = {
      // Member order, absent versus null, what is written for none.
      {"any member order", queues, R"([{"description":"d","map":"m","queueId":1}])",
       R"([{"queueId":1,"map":"m","description":"d"}])", true},
      {"absent description is written as null", queues, R"([{"queueId":1,"map":"m"}])",
       R"([{"queueId":1,"map":"m","description":null}])", true},
      {"null description", queues, R"([{"queueId":1,"map":"m","description":null}])",
       R"([{"queueId":1,"map":"m","description":null}])", true},
      {"rune without descriptions has three members", runes, R"([{"id":8112,"icon":"i","name":"n"}])",
       R"([{"id":8112,"icon":"i","name":"n"}])", true},
      {"a null shortDesc is left out when written", runes,
       R"([{"id":1,"icon":"i","name":"n","shortDesc":null,"longDesc":""}])",
       R"([{"id":1,"icon":"i","name":"n","longDesc":""}])", true},
      {"item members in declared order", items,
       R"([{"purchasable":true,"gold_sell":210,"gold_base":300,"gold_total":300,"plaintext":"p",)"
       R"("description":"<mainText>x</mainText>","name":"Boots","id":1001}])",
       "[" + kItem + "]", true},
      {"an empty slot object", abilities, all_slots("{}"), all_slots(kEmptySlot), true},
      {"a rune tree with rows", trees,
       R"([{"icon":"t.png","slots":[[{"id":1,"icon":"a","name":"A","shortDesc":"s"}],[]],"name":"T","id":8000}])",
       R"([{"id":8000,"name":"T","icon":"t.png","slots":[[{"id":1,"icon":"a","name":"A","shortDesc":"s"}],[]]}])",
       true},
      {"an empty list", spells, "[]", "[]", true},
      // Members the record does not have, at any depth, repeated or not.
      {"unknown members skipped", queues,
       R"([{"queueId":1,"notes":{"a":[1,{"b":null,"b":2}],"c":"\u003c"},"map":"m","x":[],"x":true}])",
       R"([{"queueId":1,"map":"m","description":null}])", true},
      {"a capital Q is not q", abilities,
       R"({"passive":{},"Q":{},"w":{},"e":{},"r":{}})", "ChampionAbilities: missing required member `q`", false},
      // The positional form.
      {"positional queue", queues, R"([[420,"m",null]])", R"([{"queueId":420,"map":"m","description":null}])", true},
      {"positional one short", queues, R"([[420,"m"]])", "QueueInfo: array form has 2 elements, 3 expected", false},
      {"positional one too many", queues, R"([[420,"m",null,1]])",
       "QueueInfo: array form has 4 elements, 3 expected", false},
      {"positional slot", abilities, all_slots(R"(["i","n",null])"),
       all_slots(R"({"icon":"i","name":"n","description":null})"), true},
      // Integers.
      {"-1 is an integer", queues, R"([{"queueId":-1,"map":"m"}])",
       R"([{"queueId":-1,"map":"m","description":null}])", true},
      {"the lowest integer", queues, R"([{"queueId":-9223372036854775808,"map":"m"}])",
       R"([{"queueId":-9223372036854775808,"map":"m","description":null}])", true},
      {"420.0", queues, R"([{"queueId":420.0,"map":"m"}])", "found a number with a fraction or exponent", false},
      {"4.2e2", queues, R"([{"queueId":4.2e2,"map":"m"}])", "found a number with a fraction or exponent", false},
      {"420E0", queues, R"([{"queueId":420E0,"map":"m"}])", "found a number with a fraction or exponent", false},
      {"a string of digits", queues, R"([{"queueId":"420","map":"m"}])",
       "QueueInfo.queueId: expected a signed 64-bit integer, found a string", false},
      {"2^63", queues, R"([{"queueId":9223372036854775808,"map":"m"}])", "found an integer out of range", false},
      {"below -2^63", queues, R"([{"queueId":-9223372036854775809,"map":"m"}])", "found an integer out of range",
       false},
      {"beyond 2^64", queues, R"([{"queueId":18446744073709552000,"map":"m"}])", "found an integer out of range",
       false},
      {"a boolean", items, R"([{"id":true}])", "found a boolean", false},
      {"null id", items, R"([{"id":null}])", "ItemInfo.id: expected a signed 64-bit integer, found null", false},
      // Required members and kinds.
      {"no purchasable", items,
       R"([{"id":1,"name":"n","description":"d","plaintext":"","gold_total":1,"gold_base":1,"gold_sell":1}])",
       "ItemInfo: missing required member `purchasable`", false},
      {"no plaintext: no default here", items,
       R"([{"id":1,"name":"n","description":"d","gold_total":1,"gold_base":1,"gold_sell":1,"purchasable":false}])",
       "ItemInfo: missing required member `plaintext`", false},
      {"purchasable 1", items,
       R"([{"id":1,"name":"n","description":"d","plaintext":"","gold_total":1,"gold_base":1,"gold_sell":1,)"
       R"("purchasable":1}])",
       "expected a boolean, found an integer", false},
      {"null modes", spells, R"([{"key":"4","id":"SummonerFlash","name":"n","description":"d","modes":null}])",
       "SummonerSpellInfo.modes: expected an array, found null", false},
      {"shortDesc 5", runes, R"([{"id":1,"icon":"i","name":"n","shortDesc":5}])",
       "RuneInfo.shortDesc: expected a string, found an integer", false},
      {"a null slot", abilities, all_slots("null"), "ChampionAbilities.q: AbilitySlot: expected struct AbilitySlot",
       false},
      {"no r", abilities, R"({"passive":{},"q":{},"w":{},"e":{}})", "ChampionAbilities: missing required member `r`",
       false},
      {"a record given as a number", queues, "[5]", "QueueInfo: expected struct QueueInfo, found an integer", false},
      {"a list given as an object", queues, "{}", "expected an array, found an object", false},
      {"the second list element fails", queues, "[" + kQueue + R"(,{"map":"m"}])",
       "element 1: QueueInfo: missing required member `queueId`", false},
      // Duplicates.
      {"two map members", queues, R"([{"queueId":1,"map":"a","map":"b"}])", "repeated member `map`", false},
      {"two map members even of another kind", queues, R"([{"queueId":1,"map":"a","map":7}])",
       "repeated member `map`", false},
      // What may follow the value.
      {"white space after", queues, "[" + kQueue + "] \r\n\t ", "[" + kQueue + "]", true},
      {"a second value", queues, "[][]", "malformed JSON at line 1 column 3", false},
      {"text after", queues, "[]x", "malformed JSON at line 1 column 3", false},
      {"empty text", queues, "", "malformed JSON at line 1 column 1", false},
      {"a byte-order mark", queues, "\xEF\xBB\xBF[]", "malformed JSON at line 1 column 1", false},
      // Where the problem is.
      {"the line and column of the value", queues, "[\n  {\"queueId\": \"x\", \"map\": \"m\"}\n]",
       "found a string at line 2 column 15", false},
  };
  for (const auto& c : cases) {
    auto r = c.read(c.in);
    if (c.ok) {
      ASSERT_TRUE(r) << c.what << ": " << r.error();
      EXPECT_EQ(*r, c.out) << c.what;
    } else {
      ASSERT_FALSE(r) << c.what << " read as " << *r;
      EXPECT_NE(r.error().find(c.out), std::string::npos) << c.what << ": " << r.error();
    }
  }
}

TEST(CatalogueRecords, ErrorsNeverQuoteTheInput) {
  const std::string texts[] = {
      R"([{"queueId":"secret","map":"m"}])",
      R"([{"queueId":1,"map":["secret"]}])",
      R"([{"queueId":1,"map":"m","secret":1,"description":5}])",
      R"([{"queueId":1,"map":"m"}] "secret")",
      R"([{"queueId":1,"map":"secret)",
      R"(["secret"])",
  };
  for (const auto& t : texts) {
    auto r = deserialize_queue_info_list(t);
    ASSERT_FALSE(r) << t;
    EXPECT_EQ(r.error().find("secret"), std::string::npos) << r.error();
  }
}

TEST(CatalogueRecords, DeepNestingIsAParseErrorNotACrash) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (const std::string& text :
       {deep, R"([{"queueId":1,"map":"m","x":)" + deep + "}]", std::string(100000, '{')}) {
    auto r = deserialize_queue_info_list(text);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error() == "JSON nested deeper than 128 levels" || r.error().starts_with("malformed JSON"))
        << r.error();
  }
  // A real document is far from the limit.
  std::string nested = R"([{"queueId":1,"map":"m","x":)" + std::string(100, '[') + std::string(100, ']') + "}]";
  EXPECT_TRUE(deserialize_queue_info_list(nested));
}

TEST(CatalogueWriters, EscapeOnlyWhatJsonRequires) {
  QueueInfo q{7, "tab\there \"quoted\" back\\slash /solidus Jöhn 플레이어", std::string("\x01\x1f\x7f\b\f\n\r")};
  std::string out;
  serialize_queue_info(out, q);
  EXPECT_EQ(out,
            "{\"queueId\":7,\"map\":\"tab\\there \\\"quoted\\\" back\\\\slash /solidus Jöhn 플레이어\","
            "\"description\":\"\\u0001\\u001f\x7f\\b\\f\\n\\r\"}");
  auto back = deserialize_queue_info_list("[" + out + "]");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->at(0), q);
}

TEST(CatalogueWriters, EscapedInputReadsAsTheSameText) {
  auto r = deserialize_queue_info_list(R"([{"queueId":1,"map":"\u003Cb\u003E \ud83d\ude00 \/ \u00e9","x":"\u0000"}])");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->at(0).map, "<b> \xF0\x9F\x98\x80 / \xC3\xA9");
  for (const char* bad : {R"([{"queueId":1,"map":"\ud83d"}])", R"([{"queueId":1,"map":"\ude00"}])",
                          R"([{"queueId":1,"map":"\x"}])", "[{\"queueId\":1,\"map\":\"\t\"}]",
                          "[{\"queueId\":1,\"map\":\"\xC3\"}]", "[{\"queueId\":1,\"map\":\"\xED\xA0\x80\"}]"}) {
    auto b = deserialize_queue_info_list(bad);
    ASSERT_FALSE(b) << bad;
    EXPECT_TRUE(b.error().starts_with("malformed JSON at line 1")) << b.error();
  }
}

TEST(CatalogueWriters, EmptyAbilitiesAreFiveObjectsOfNulls) {
  EXPECT_EQ(champion_abilities_to_json(ChampionAbilities{}), all_slots(kEmptySlot));
}

}  // namespace
}  // namespace qm::dragon
