#pragma once
// The two pieces of Unicode that the catalogue conversions need: the full
// default lower-case mapping of a text (with the final-sigma rule) and the
// White_Space property. Tables from unicode_tables.inc (Unicode 14).
#include <string>
#include <string_view>

namespace qm::dragon {

// Full lower-case mapping of UTF-8 text; bytes that are not UTF-8 are kept.
std::string to_lower_full(std::string_view text);

// The Unicode White_Space property.
bool is_white_space(char32_t c);

}  // namespace qm::dragon
