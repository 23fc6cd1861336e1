#include "base/utf8.hpp"

namespace qm {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length a lead byte announces, the range its second byte must lie in
// and the lead's own bits; length 0 for a byte that cannot start a sequence.
struct Lead {
  std::size_t length = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t bits = 0;
};

Lead lead_of(unsigned char c) {
  Lead l;
  if (c < 0x80) {
    l.length = 1;
    l.bits = c;
  } else if (c >= 0xC2 && c <= 0xDF) {  // C0 and C1 could only be overlong
    l.length = 2;
    l.bits = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    l.length = 3;
    l.bits = c & 0x0F;
    if (c == 0xE0) l.lo = 0xA0;  // no overlong form
    if (c == 0xED) l.hi = 0x9F;  // no surrogate
  } else if (c >= 0xF0 && c <= 0xF4) {
    l.length = 4;
    l.bits = c & 0x07;
    if (c == 0xF0) l.lo = 0x90;  // no overlong form
    if (c == 0xF4) l.hi = 0x8F;  // nothing past U+10FFFF
  }
  return l;
}

}  // namespace

Utf8Char decode_utf8(std::string_view in, std::size_t i, Utf8Broken broken) {
  const auto first = static_cast<unsigned char>(in[i]);
  const Lead lead = lead_of(first);
  std::size_t k = lead.length == 0 ? 0 : 1;
  char32_t cp = lead.bits;
  for (; k > 0 && k < lead.length && i + k < in.size(); ++k) {
    const auto b = static_cast<unsigned char>(in[i + k]);
    if (b < (k == 1 ? lead.lo : 0x80) || b > (k == 1 ? lead.hi : 0xBF)) break;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (lead.length > 0 && k == lead.length) return {cp, k, true, false};
  if (broken == Utf8Broken::keep_bytes) return {first, 1, false, true};
  return {0xFFFD, k == 0 ? 1 : k, false, false};
}

bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = decode_utf8(text, i, Utf8Broken::replace);
    if (!c.well_formed) return false;
    i += c.size;
  }
  return true;
}

std::string lossy_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const Utf8Char c = decode_utf8(in, i, Utf8Broken::replace);
    if (c.well_formed) {
      out.append(in.substr(i, c.size));
    } else {
      out += replacement;
    }
    i += c.size;
  }
  return out;
}

std::u32string utf8_to_u32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = decode_utf8(text, i, Utf8Broken::replace);
    out.push_back(c.cp);
    i += c.size;
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string_view first_utf8_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < n; ++count) {
    i += decode_utf8(text, i, Utf8Broken::replace).size;
  }
  return text.substr(0, i);
}

}  // namespace qm
