#include "base/unicode.hpp"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <memory>

namespace qm {
namespace {

bool ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ascii_mapped(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) {
    if (c >= from && c <= from + 25) c = static_cast<char>(c - from + to);
  }
  return out;
}

using CaseMapping = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// ICU's mapping of the whole text; ASCII text (nearly every text here) needs
// no tables. Should ICU fail (it can only run out of memory), the ASCII
// letters are still mapped.
std::string mapped(std::string_view text, CaseMapping mapping, char from, char to) {
  if (text.empty() || ascii(text)) return ascii_mapped(text, from, to);
  UErrorCode status = U_ZERO_ERROR;
  // "" is the root locale: no Turkish, Azeri or Lithuanian special rules.
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
  if (U_FAILURE(status) || !map) return ascii_mapped(text, from, to);
  std::string out(text.size() + 8, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    const int32_t n = mapping(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(n), '\0');
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  return ascii_mapped(text, from, to);
}

}  // namespace

std::string upper_full(std::string_view text) { return mapped(text, ucasemap_utf8ToUpper, 'a', 'A'); }
std::string lower_full(std::string_view text) { return mapped(text, ucasemap_utf8ToLower, 'A', 'a'); }

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

bool is_word_character(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  return (U_GET_GC_MASK(cp) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

}  // namespace qm
