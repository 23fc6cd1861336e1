#pragma once
// Unicode's character properties and case mappings, from one source: ICU,
// always in its root locale, so that neither the user's nor the process's
// locale changes a result ("i" upper-cases to "I" under a Turkish locale too).
// Text is UTF-8; bytes that are not UTF-8 pass through the mappings as they
// came.
#include <string>
#include <string_view>

namespace qm {

// The full upper- and lower-case mappings: one character may become several
// ("ß" gives "SS", "İ" gives "i" and a combining dot), and a capital sigma
// that ends a word becomes the final small sigma.
std::string upper_full(std::string_view text);
std::string lower_full(std::string_view text);

// The White_Space property.
bool is_white_space(char32_t c);

// A character of a word in any script: a letter, a mark (a combining accent
// belongs to the letter it follows) or a number, as the page's \p{L}\p{M}\p{N}.
bool is_word_character(char32_t c);

}  // namespace qm
