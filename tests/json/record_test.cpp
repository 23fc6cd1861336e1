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
