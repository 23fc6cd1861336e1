#include "json/record.hpp"

#include <gtest/gtest.h>

namespace qm::json {
namespace {

struct Inner {
  std::int32_t a = 0;
  bool operator==(const Inner&) const = default;
};
struct Sample {
  std::string name;
  std::int32_t count = 0;
  std::optional<std::string> note;
  std::vector<std::int64_t> ids;
  std::optional<Inner> inner;
  bool flag = false;
};

}  // namespace

template <>
struct Record<Inner> {
  static constexpr std::string_view name = "Inner";
  static constexpr auto fields = std::make_tuple(required("a", &Inner::a));
};
template <>
struct Record<Sample> {
  static constexpr std::string_view name = "Sample";
  static constexpr auto fields =
      std::make_tuple(required("name", &Sample::name), required("count", &Sample::count),
                      optional("note", &Sample::note), defaulted("ids", &Sample::ids),
                      optional("inner", &Sample::inner), defaulted("flag", &Sample::flag));
};

namespace {

TEST(RecordReader, AcceptsWhatTheRulesAllow) {
  struct Case {
    const char* text;
    std::int32_t count;
    std::optional<std::string> note;
    std::size_t ids;
  };
  const Case cases[] = {
      {R"({"count":3,"name":"x"})", 3, std::nullopt, 0},                          // any order
      {R"({"name":"x","count":3,"other":{"deep":[1,2]}})", 3, std::nullopt, 0},   // unknown skipped
      {R"({"name":"x","count":3,"note":null,"ids":null})", 3, std::nullopt, 0},   // null is absent
      {R"({"name":"x","count":-2147483648,"note":"n","ids":[1,9007199254740993]})", INT32_MIN, "n", 2},
      {R"(["x", 7, "n"])", 7, "n", 0},                                            // array form
      {" {\"name\":\"x\",\"count\":1} \n", 1, std::nullopt, 0},                   // white space around
  };
  for (const auto& c : cases) {
    auto r = read_text<Sample>(c.text);
    ASSERT_TRUE(r) << c.text << ": " << r.error();
    EXPECT_EQ(r->name, "x");
    EXPECT_EQ(r->count, c.count);
    EXPECT_EQ(r->note, c.note);
    EXPECT_EQ(r->ids.size(), c.ids);
  }
}

TEST(RecordReader, RejectsWithMessagesThatNameTheMemberNotTheValue) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"name":"secret"})", "Sample: missing required member `count`"},
      {R"({"name":null,"count":1})", "Sample.name: expected a string, found null"},
      {R"({"name":"secret","count":1.0})",
       "Sample.count: expected a signed 32-bit integer, found a number with a fraction or exponent"},
      {R"({"name":"secret","count":1e2})",
       "Sample.count: expected a signed 32-bit integer, found a number with a fraction or exponent"},
      {R"({"name":"secret","count":4294967296})",
       "Sample.count: expected a signed 32-bit integer, found an integer out of range"},
      {R"({"name":"secret","count":"3"})", "Sample.count: expected a signed 32-bit integer, found a string"},
      {R"({"name":"secret","count":1,"inner":{"a":true}})",
       "Sample.inner: Inner.a: expected a signed 32-bit integer, found a boolean"},
      {R"({"name":"secret","count":1,"ids":[1,"secret"]})",
       "Sample.ids: element 1: expected a signed 64-bit integer, found a string"},
      {R"({"name":"secret","count":1,"name":"other"})", "repeated member `name`"},
      {R"(["secret",1,null,[],null,false,"extra"])", "Sample: array form has 7 elements, at most 6 expected"},
      {R"("secret")", "Sample: expected an object or an array, found a string"},
      {R"({"name":"secret","count":1} x)", "malformed JSON at line 1 column 29"},
      {"{\"name\":\"secret\",\n\"count\":}", "malformed JSON at line 2 column 9"},
  };
  for (const auto& c : cases) {
    auto r = read_text<Sample>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
    EXPECT_EQ(r.error().find("secret"), std::string::npos);
  }
}

TEST(RecordReader, LimitsNesting) {
  std::string deep(200, '[');
  deep += std::string(200, ']');
  auto r = parse(deep);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "JSON nested deeper than 128 levels");
  EXPECT_TRUE(parse(std::string(128, '[') + std::string(128, ']')));
}

TEST(RecordWriter, WritesCompactInDeclaredOrder) {
  Sample s{"n\xff", 2, std::nullopt, {5}, Inner{1}, true};
  EXPECT_EQ(to_json_text(s), "{\"name\":\"n\xEF\xBF\xBD\",\"count\":2,\"note\":null,\"ids\":[5],\"inner\":{\"a\":1},\"flag\":true}");
}

TEST(LossyUtf8, ReplacesEachBrokenSequence) {
  struct Case {
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"J\xC3\xB6hn", "J\xC3\xB6hn"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xE2\x82", r},              // truncated three-byte sequence: one replacement
      {"\xE2\x82x", r + "x"},       // the byte that broke it starts anew
      {"\xC0\xAF", r + r},          // overlong form
      {"\xED\xA0\x80", r + r + r},  // surrogate half
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.in), c.out);
}

}  // namespace
}  // namespace qm::json

// ---- the one-pass text reader and the stricter knobs ----

namespace qm::json {
namespace {

struct Strict {
  std::string a;
  std::string b;  // default only when absent
  std::optional<std::int32_t> c;
  std::map<std::string, std::int32_t> m;
  OrderedMap<std::int32_t> om;
  Json any;
  bool operator==(const Strict&) const = default;
};

}  // namespace

template <>
struct Record<Strict> {
  static constexpr std::string_view name = "Strict";
  static constexpr std::string_view expected = "struct Strict";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("a", &Strict::a), defaulted_if_absent("b", &Strict::b), optional("c", &Strict::c),
                      defaulted("m", &Strict::m), defaulted("om", &Strict::om), defaulted("any", &Strict::any));
};

namespace {

TEST(TextReader, StrictKnobsAndRepeats) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: reads, and the tree reads the same
  };
  const Case cases[] = {
      {R"({"a":"x"})", nullptr},
      {R"({"a":"x","b":null})", "Strict.b: expected a string, found null"},
      {R"(["x","y",1,{},{},null])", nullptr},
      {R"(["x","y",1,{},{}])", "Strict: array form has 5 elements, 6 expected"},
      {R"(["x","y",1,{},{},null,7])", "Strict: array form has 7 elements, 6 expected"},
      {R"({"a":"x","z":1,"z":{"z":[1,2]},"z":null})", nullptr},
      {R"({"a":"x","c":1,"c":1})", "repeated member `c`"},
      {R"({"a":"x","m":{"k":1,"j":2,"k":3},"om":{"k":1,"j":2,"k":3}})", nullptr},
      {R"({"a":"x","m":{"k":"secret"}})", "Strict.m: entry 0: expected a signed 32-bit integer, found a string"},
      {R"({"a":"x","any":{"deep":[1,{"x":null}],"n":-0.5e-3}})", nullptr},
      {R"(7)", "Strict: expected struct Strict, found an integer"},
  };
  for (const auto& c : cases) {
    auto r = read_text<Strict>(c.text);
    if (c.error) {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error(), c.error) << c.text;
      continue;
    }
    ASSERT_TRUE(r) << c.text << ": " << r.error();
    auto tree = parse(c.text);
    ASSERT_TRUE(tree);
    Strict from_tree;
    ASSERT_FALSE(read_value(*tree, from_tree)) << c.text;
    EXPECT_EQ(from_tree, *r) << c.text;
    EXPECT_EQ(to_json_text(from_tree), to_json_text(*r)) << c.text;
  }
  auto later = read_text<Strict>(R"({"a":"x","m":{"k":1,"j":2,"k":3},"om":{"k":1,"j":2,"k":3}})");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->m.at("k"), 3);
  EXPECT_EQ(later->om.entries, (std::vector<std::pair<std::string, std::int32_t>>{{"k", 3}, {"j", 2}}));
}

TEST(TextReader, LocatesOnRequest) {
  const char* text = "{\"a\":\"x\",\n  \"c\": true}";
  auto plain = read_text<Strict>(text);
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error(), "Strict.c: expected a signed 32-bit integer, found a boolean");
  auto located = read_text<Strict>(text, ReadOptions{default_max_depth, true});
  ASSERT_FALSE(located);
  EXPECT_EQ(located.error(), "Strict.c: expected a signed 32-bit integer, found a boolean at line 2 column 8");
  auto missing = read_text<Strict>("\n  {}", ReadOptions{default_max_depth, true});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Strict: missing required member `a` at line 2 column 3");
}

TEST(TextReader, SyntaxErrorsWinOverWhatCameBefore) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"a":tru})", "malformed JSON at line 1 column 6"},
      {R"({"a":"x","c":01})", "malformed JSON at line 1 column 15"},
      {R"({"a":"x","c":-})", "malformed JSON at line 1 column 15"},
      {R"({"a":"x","z":[1,]})", "malformed JSON at line 1 column 17"},
      {R"({"a":"x",})", "malformed JSON at line 1 column 10"},
      {R"({"a" "x"})", "malformed JSON at line 1 column 6"},
      {R"({"a":"x","c":"1)", "malformed JSON at line 1 column 16"},
      {R"({"a":"x","z":"\q"})", "malformed JSON at line 1 column 15"},
      {R"({"a":[1,}]})", "malformed JSON at line 1 column 9"},  // a wrong kind, but the text is not JSON
  };
  for (const auto& c : cases) {
    auto r = read_text<Strict>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

TEST(Parse, NoNulByteEndsTheInput) {
  using namespace std::string_view_literals;
  for (auto text : {"{}\0{\"x\":1}"sv, "[1]\0"sv, "[1,\0 2]"sv}) {
    EXPECT_FALSE(parse(text)) << text.size();
    EXPECT_FALSE(read_text<Json>(text)) << text.size();
  }
  auto r = parse("{}\0x"sv);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "malformed JSON at line 1 column 3");
}

TEST(TextReader, NestingLimitHoldsInSkippedMembers) {
  const std::string deep = R"({"a":"x","z":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  auto r = read_text<Strict>(deep);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "JSON nested deeper than 128 levels");
}

}  // namespace
}  // namespace qm::json

namespace qm::json {
namespace {

struct Checked {
  std::string slug;
};

}  // namespace

template <>
struct Record<Checked> {
  static constexpr std::string_view name = "Checked";
  static constexpr auto fields = std::make_tuple(required("slug", &Checked::slug));
};

// A record with a hand-written reader that does the record part through the
// record rules and then checks more.
template <>
struct Codec<Checked> {
  static std::optional<std::string> read(const Json& j, Checked& out) {
    if (auto e = read_record_into(j, out)) return e;
    if (out.slug.empty()) return std::string("Checked.slug: empty");
    return std::nullopt;
  }
  static Json write(const Checked& c) { return Json{{"slug", c.slug}}; }
};

namespace {

TEST(Codec, ARecordsOwnCodecCanUseTheRecordRules) {
  auto good = read_text<std::vector<Checked>>(R"([{"slug":"ahri","x":1},["yasuo"]])");
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(good->at(1).slug, "yasuo");
  auto empty = read_text<std::vector<Checked>>(R"([{"slug":""}])");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "element 0: Checked.slug: empty");
  Checked from_tree;
  EXPECT_EQ(read_value(Json{{"slug", ""}}, from_tree), "Checked.slug: empty");
  EXPECT_EQ(to_json_text(std::vector<Checked>{{"a"}}), R"([{"slug":"a"}])");
}

}  // namespace
}  // namespace qm::json
