#include "commands/dragon/unicode.hpp"

#include "json/json.hpp"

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
struct Unit {
  char32_t cp;
  bool raw;
};

std::vector<Unit> decode(std::string_view s) {
  std::vector<Unit> out;
  out.reserve(s.size());
  std::size_t i = 0;
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < s.size()) {
    const unsigned char c = b(i);
    std::size_t len = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) {
      out.push_back({c, false});
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    bool ok = len > 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const unsigned char x = b(i + k);
      if (x < (k == 1 ? lo : 0x80) || x > (k == 1 ? hi : 0xBF)) ok = false;
      cp = (cp << 6) | (x & 0x3F);
    }
    if (!ok) {
      out.push_back({c, true});
      ++i;
      continue;
    }
    out.push_back({cp, false});
    i += len;
  }
  return out;
}


bool case_ignorable(const Unit& u) { return !u.raw && in_ranges(kCaseIgnorable, u.cp); }
bool cased(const Unit& u) { return !u.raw && in_ranges(kCased, u.cp); }

// Capital sigma at units[i] ends a word: a cased letter before it and none
// after it, case-ignorable characters skipped on both sides.
bool final_sigma(const std::vector<Unit>& units, std::size_t i) {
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
    const Unit& u = units[i];
    if (u.raw) {
      out += static_cast<char>(u.cp);
    } else if (u.cp == 0x0130) {
      json::append_utf8(out, U'i');  // capital I with dot above: i and a combining dot
      json::append_utf8(out, 0x0307);
    } else if (u.cp == 0x03A3) {
      json::append_utf8(out, final_sigma(units, i) ? 0x03C2 : 0x03C3);
    } else {
      json::append_utf8(out, simple_lower(u.cp));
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
