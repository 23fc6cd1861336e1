#include "base/utf8.hpp"

#include <algorithm>

namespace qm {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length a lead byte announces, and the range its second byte must lie
// in; 0 for a byte that cannot start a sequence.
struct Lead {
  std::size_t length = 0;
  unsigned char lo = 0x80, hi = 0xBF;
};

Lead lead_of(unsigned char c) {
  Lead l;
  if (c < 0x80) {
    l.length = 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    l.length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    l.length = 3;
    if (c == 0xE0) l.lo = 0xA0;  // no overlong form
    if (c == 0xED) l.hi = 0x9F;  // no surrogate
  } else if (c >= 0xF0 && c <= 0xF4) {
    l.length = 4;
    if (c == 0xF0) l.lo = 0x90;  // no overlong form
    if (c == 0xF4) l.hi = 0x8F;  // nothing past U+10FFFF
  }
  return l;
}

}  // namespace

std::size_t utf8_sequence(std::string_view in, std::size_t i, std::size_t& broken) {
  const Lead lead = lead_of(static_cast<unsigned char>(in[i]));
  if (lead.length == 0) {
    broken = 1;
    return 0;
  }
  std::size_t k = 1;
  for (; k < lead.length && i + k < in.size(); ++k) {
    const auto b = static_cast<unsigned char>(in[i + k]);
    const unsigned char lo = k == 1 ? lead.lo : 0x80, hi = k == 1 ? lead.hi : 0xBF;
    if (b < lo || b > hi) break;
  }
  if (k == lead.length) return lead.length;
  broken = k;
  return 0;
}

bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t broken = 0;
    const std::size_t len = utf8_sequence(text, i, broken);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string lossy_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t broken = 0;
    const std::size_t len = utf8_sequence(in, i, broken);
    if (len > 0) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out += replacement;
      i += broken;
    }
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

std::pair<char32_t, std::size_t> decode_utf8_at(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {c, n};
}

std::string_view first_utf8_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < n; ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t len =
        lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    i += std::min(len, text.size() - i);
  }
  return text.substr(0, i);
}

}  // namespace qm
