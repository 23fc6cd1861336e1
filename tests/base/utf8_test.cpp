#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qm {
namespace {

// A walk over the text with one policy, written down one character a word:
// the code point in hex, "<XX>" for a raw byte.
std::string walk(std::string_view text, Utf8Broken broken) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = decode_utf8(text, i, broken);
    char word[16];
    std::snprintf(word, sizeof word, c.raw ? "<%02X>" : "%X", static_cast<unsigned>(c.cp));
    if (!out.empty()) out += ' ';
    out += word;
    i += c.size;
  }
  return out;
}

TEST(Utf8, DecodesByOneRuleWithEitherPolicyForBrokenSequences) {
  struct Case {
    const char* what;
    std::string in;
    const char* replaced;  // Utf8Broken::replace
    const char* kept;      // Utf8Broken::keep_bytes
  };
  const Case cases[] = {
      {"ASCII", "A~", "41 7E", "41 7E"},
      {"two bytes", "\xC3\xB6", "F6", "F6"},
      {"lowest three bytes", "\xE0\xA0\x80", "800", "800"},
      {"last before the surrogates", "\xED\x9F\xBF", "D7FF", "D7FF"},
      {"first after the surrogates", "\xEE\x80\x80", "E000", "E000"},
      {"highest of the first plane", "\xEF\xBF\xBF", "FFFF", "FFFF"},
      {"lowest four bytes", "\xF0\x90\x80\x80", "10000", "10000"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "10FFFF", "10FFFF"},
      // overlong forms
      {"overlong two bytes (C0)", "\xC0\xAF", "FFFD FFFD", "<C0> <AF>"},
      {"overlong two bytes (C1)", "\xC1\xBF", "FFFD FFFD", "<C1> <BF>"},
      {"overlong three bytes", "\xE0\x9F\xBF", "FFFD FFFD FFFD", "<E0> <9F> <BF>"},
      {"overlong tab in three bytes", "\xE0\x80\x89", "FFFD FFFD FFFD", "<E0> <80> <89>"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", "FFFD FFFD FFFD FFFD", "<F0> <8F> <BF> <BF>"},
      // surrogates
      {"first surrogate", "\xED\xA0\x80", "FFFD FFFD FFFD", "<ED> <A0> <80>"},
      {"last surrogate", "\xED\xBF\xBF", "FFFD FFFD FFFD", "<ED> <BF> <BF>"},
      // the four-byte bounds
      {"past U+10FFFF", "\xF4\x90\x80\x80", "FFFD FFFD FFFD FFFD", "<F4> <90> <80> <80>"},
      {"lead F5", "\xF5\x80\x80\x80", "FFFD FFFD FFFD FFFD", "<F5> <80> <80> <80>"},
      {"lead FF", "\xFF", "FFFD", "<FF>"},
      // truncated sequences: one replacement for the whole prefix
      {"truncated two bytes", "\xC3", "FFFD", "<C3>"},
      {"truncated three bytes", "\xE2\x82", "FFFD", "<E2> <82>"},
      {"truncated four bytes", "\xF0\x9F\x98", "FFFD", "<F0> <9F> <98>"},
      {"the byte that broke it starts anew", "\xE2\x82x", "FFFD 78", "<E2> <82> 78"},
      {"a new lead breaks a sequence", "\xE2\xE2\x82\xAC", "FFFD 20AC", "<E2> 20AC"},
      {"lone continuation byte", "\x80", "FFFD", "<80>"},
      // maximal subparts, as the Unicode standard's own example has them
      {"maximal subparts", "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
       "61 FFFD FFFD FFFD 62 FFFD 63 FFFD FFFD 64", "61 <F1> <80> <80> <E1> <80> <C2> 62 <80> 63 <80> <BF> 64"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(walk(c.in, Utf8Broken::replace), c.replaced) << c.what;
    EXPECT_EQ(walk(c.in, Utf8Broken::keep_bytes), c.kept) << c.what;
    EXPECT_EQ(is_utf8(c.in), std::string(c.kept).find('<') == std::string::npos) << c.what;
  }
}

TEST(Utf8, FirstCharsNeverCutsASequence) {
  EXPECT_EQ(first_utf8_chars("J\xC3\xB6hn", 2), "J\xC3\xB6");
  EXPECT_EQ(first_utf8_chars("\xF0\x9F\x98\x80!", 1), "\xF0\x9F\x98\x80");
  EXPECT_EQ(first_utf8_chars("\xE2\x82x", 1), "\xE2\x82");  // as the one U+FFFD that stands for it
  EXPECT_EQ(first_utf8_chars("ab", 5), "ab");
}

}  // namespace
}  // namespace qm
