#include "commands/dragon/unicode.hpp"

#include "base/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qm::dragon {
namespace {

struct LowerRun {
  std::uint32_t first;
  std::uint32_t last;
  std::int32_t delta;
  std::uint32_t stride;  // every stride-th code point from `first` maps
};

struct CodeRange {
  std::uint32_t first;
  std::uint32_t last;
};

#include "commands/dragon/unicode_tables.inc"

template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], char32_t c) {
  auto it = std::upper_bound(std::begin(ranges), std::end(ranges), static_cast<std::uint32_t>(c),
                             [](std::uint32_t v, const CodeRange& r) { return v < r.first; });
  return it != std::begin(ranges) && static_cast<std::uint32_t>(c) <= (it - 1)->last;
}

char32_t simple_lower(char32_t c) {
  auto it = std::upper_bound(std::begin(kLowerRuns), std::end(kLowerRuns), static_cast<std::uint32_t>(c),
                             [](std::uint32_t v, const LowerRun& r) { return v < r.first; });
  if (it == std::begin(kLowerRuns)) return c;
  const LowerRun& r = *(it - 1);
  const auto v = static_cast<std::uint32_t>(c);
  if (v > r.last || (v - r.first) % r.stride != 0) return c;
  return static_cast<char32_t>(static_cast<std::int64_t>(v) + r.delta);
}

// Decoded text; a byte that does not start a well-formed sequence is kept as
// itself (flagged, so that it is written back unchanged).
std::vector<Utf8Char> decode(std::string_view s) {
  std::vector<Utf8Char> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    out.push_back(decode_utf8(s, i, Utf8Broken::keep_bytes));
    i += out.back().size;
  }
  return out;
}

bool case_ignorable(const Utf8Char& u) { return !u.raw && in_ranges(kCaseIgnorable, u.cp); }
bool cased(const Utf8Char& u) { return !u.raw && in_ranges(kCased, u.cp); }

// Capital sigma at units[i] ends a word: a cased letter before it and none
// after it, case-ignorable characters skipped on both sides.
bool final_sigma(const std::vector<Utf8Char>& units, std::size_t i) {
  std::size_t j = i;
  while (j > 0 && case_ignorable(units[j - 1])) --j;
  if (j == 0 || !cased(units[j - 1])) return false;
  std::size_t k = i + 1;
  while (k < units.size() && case_ignorable(units[k])) ++k;
  return k == units.size() || !cased(units[k]);
}

}  // namespace

std::string to_lower_full(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string out;
  out.reserve(text.size());
  if (ascii) {
    for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
  const auto units = decode(text);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Utf8Char& u = units[i];
    if (u.raw) {
      out += static_cast<char>(u.cp);
    } else if (u.cp == 0x0130) {
      append_utf8(out, U'i');  // capital I with dot above: i and a combining dot
      append_utf8(out, 0x0307);
    } else if (u.cp == 0x03A3) {
      append_utf8(out, final_sigma(units, i) ? 0x03C2 : 0x03C3);
    } else {
      append_utf8(out, simple_lower(u.cp));
    }
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace qm::dragon
