#pragma once
// UTF-8, decoded in one place: the JSON reader and writer, the HTTP client's
// text, the static-data cache, the catalogue's texts, the report scrubber and
// the error texts that quote a peer all read it by these rules (no overlong
// forms, no surrogates, nothing past U+10FFFF). What differs between callers
// is only what becomes of a sequence that breaks them.
#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// What a broken sequence decodes to.
enum class Utf8Broken {
  // One U+FFFD for its maximal prefix that could still have begun a
  // well-formed sequence; the byte that broke it starts anew.
  replace,
  // Its first byte alone, as itself (flagged `raw`), so that text which is
  // not UTF-8 can be written back byte for byte.
  keep_bytes,
};

struct Utf8Char {
  char32_t cp = 0;        // the code point, U+FFFD, or the raw byte's value
  std::size_t size = 0;   // the bytes it takes from the text (at least 1)
  bool well_formed = false;
  bool raw = false;       // a byte kept by Utf8Broken::keep_bytes
};

// The character that starts at in[i] (i < in.size()).
Utf8Char decode_utf8(std::string_view in, std::size_t i, Utf8Broken broken);

// Well-formed UTF-8, checked without a copy.
bool is_utf8(std::string_view text);

// Bytes as UTF-8 text, each broken sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Text as code points, each broken sequence replaced by U+FFFD.
std::u32string utf8_to_u32(std::string_view text);

// Appends one code point in UTF-8.
void append_utf8(std::string& out, char32_t cp);

// The first `n` characters of text, never cut inside a sequence; a broken
// sequence counts as the one character that replaces it.
std::string_view first_utf8_chars(std::string_view text, std::size_t n);

}  // namespace qm
