#include "telemetry/scrub.hpp"

#include <vector>

#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace qm {
namespace {

std::string encode(const std::u32string& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) append_utf8(out, cp);
  return out;
}

bool ascii_alnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool unicode_word(char32_t c) { return c < 0x80 ? ascii_alnum(c) : is_word_character(c); }

// Word characters as the page's rules see them (ASCII), or of every script.
enum class Words { ascii, unicode };

bool word(char32_t c, Words w) { return c == '_' || (w == Words::unicode ? unicode_word(c) : ascii_alnum(c)); }

class Text {
 public:
  Text(std::u32string s, Words w) : s_(std::move(s)), words_(w) {}
  std::size_t size() const { return s_.size(); }
  char32_t at(std::size_t i) const { return s_[i]; }
  Words words() const { return words_; }
  bool word_at(std::size_t i) const { return i < s_.size() && word(s_[i], words_); }
  // A word boundary before position i.
  bool boundary(std::size_t i) const { return (i > 0 && word_at(i - 1)) != word_at(i); }
  const std::u32string& str() const { return s_; }

 private:
  std::u32string s_;
  Words words_;
};

// One rule: `match(text, p)` answers the end of a match starting at p, or 0.
template <class Match>
std::u32string replace_all(const std::u32string& in, Words words, std::u32string_view replacement, Match match) {
  Text t(in, words);
  std::u32string out;
  std::size_t p = 0;
  while (p < t.size()) {
    std::size_t end = match(t, p);
    if (end > p) {
      out += replacement;
      p = end;
    } else {
      out.push_back(t.at(p));
      ++p;
    }
  }
  return out;
}

std::size_t riot_id_at(const Text& t, std::size_t p) {
  if (!t.boundary(p) || !t.word_at(p)) return 0;
  auto name_char = [&](std::size_t i) { return t.word_at(i) || t.at(i) == ' ' || t.at(i) == '-'; };
  std::size_t q = p + 1, run = 0;
  while (q < t.size() && name_char(q) && run <= 30) {
    ++q;
    ++run;
  }
  if (run > 30 || q >= t.size() || t.at(q) != '#') return 0;
  std::size_t tag_start = q + 1, e = tag_start;
  while (e < t.size() && (t.words() == Words::unicode ? unicode_word(t.at(e)) : ascii_alnum(t.at(e)))) ++e;
  std::size_t tag = e - tag_start;
  if (tag < 2 || tag > 8 || !t.boundary(e)) return 0;
  return e;
}

std::size_t long_id_at(const Text& t, std::size_t p) {
  auto id_char = [&](std::size_t i) {
    return i < t.size() && (ascii_alnum(t.at(i)) || t.at(i) == '_' || t.at(i) == '-');
  };
  if (!t.boundary(p) || !id_char(p)) return 0;
  std::size_t e = p;
  while (id_char(e)) ++e;
  for (; e >= p + 60; --e) {
    if (t.boundary(e)) return e;
  }
  return 0;
}

std::size_t ipv4_at(const Text& t, std::size_t p) {
  if (!t.boundary(p)) return 0;
  auto digit = [&](std::size_t i) { return i < t.size() && t.at(i) >= '0' && t.at(i) <= '9'; };
  std::size_t q = p;
  for (int group = 0; group < 4; ++group) {
    std::size_t start = q;
    while (digit(q) && q - start < 3) ++q;
    if (q == start || digit(q)) return 0;
    if (group < 3) {
      if (q >= t.size() || t.at(q) != '.') return 0;
      ++q;
    }
  }
  return t.boundary(q) ? q : 0;
}

}  // namespace

std::string scrub_pii(std::string_view text) {
  // Every rule runs with the page's ASCII words, so nothing the page would
  // catch gets through; the Riot ID rule runs with the words of every script
  // too, for names and tag lines in other alphabets. Ids and addresses are
  // ASCII by nature: a letter of another script next to one is a boundary.
  // A broken sequence is one U+FFFD, which is no word character.
  std::u32string s = utf8_to_u32(text);
  s = replace_all(s, Words::unicode, U"<name>#<tag>", riot_id_at);
  s = replace_all(s, Words::ascii, U"<name>#<tag>", riot_id_at);
  s = replace_all(s, Words::ascii, U"<puuid>", long_id_at);
  s = replace_all(s, Words::ascii, U"<ip>", ipv4_at);
  return encode(s);
}

}  // namespace qm
