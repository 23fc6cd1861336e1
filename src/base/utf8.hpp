#pragma once
// UTF-8, decoded in one place: the JSON reader and writer, the HTTP client's
// text, the static-data cache and the error texts that quote a peer all use
// these rules (no overlong forms, no surrogates, nothing past U+10FFFF).
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace qm {

// The well-formed sequence that starts at in[i]: its length, or 0 when it is
// broken, with `broken` set to the maximal prefix that one U+FFFD replaces
// (the byte that broke it starts anew).
std::size_t utf8_sequence(std::string_view in, std::size_t i, std::size_t& broken);

// Well-formed UTF-8, checked without a copy.
bool is_utf8(std::string_view text);

// Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Appends one code point in UTF-8.
void append_utf8(std::string& out, char32_t cp);

// The code point that starts at `i` of well-formed text, and its length.
std::pair<char32_t, std::size_t> decode_utf8_at(std::string_view text, std::size_t i);

// The first `n` code points of text (never cut inside a sequence; a stray
// byte counts as one).
std::string_view first_utf8_chars(std::string_view text, std::size_t n);

}  // namespace qm
