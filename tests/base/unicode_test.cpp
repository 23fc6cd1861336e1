#include "base/unicode.hpp"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(LowerCase, FullMappingWithFinalSigma) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"ΟΔΟΣ", "οδος"},  // final sigma
      {"Σ", "σ"},        // nothing cased before it
      {"ΑΣ Β", "ας β"},
      {"ΑΣΑ", "ασα"},
      {"A'Σ", "a'ς"},  // the apostrophe is skipped
      {"ΑΣ'Α", "ασ'α"},
      {"AΣ1", "aς1"},
      {"İ", "i\xCC\x87"},  // one character becomes two
      {"ǅ", "ǆ"},
      {"\xE2\x84\xAA", "k"},  // Kelvin sign
      {"ÀÉÎÕÜ Ŀ Ÿ", "àéîõü ŀ ÿ"},
      {"Ａ𐐀", "ａ𐐨"},
      {"abc", "abc"},
      {"x\xFFY", "x\xFFy"},  // a broken byte is kept
  };
  for (const auto& c : cases) EXPECT_EQ(lower_full(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qm
