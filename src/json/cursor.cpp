#include "json/cursor.hpp"

#include <charconv>
#include <cstring>

#include "base/utf8.hpp"

namespace qm::json {

// ---- TextCursor ----

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


}  // namespace

TextCursor::TextCursor(std::string_view text, ReadOptions options)
    : begin_(text.data()),
      p_(text.data()),
      end_(text.data() + text.size()),
      start_(text.data()),
      key_start_(text.data()),
      options_(options) {}

void TextCursor::skip_ws() {
  while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
}

std::string TextCursor::where(std::size_t offset) const {
  return line_column(std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)), offset);
}

bool TextCursor::fail_at(const char* at) {
  if (syntax_.empty()) syntax_ = "malformed JSON at " + where(static_cast<std::size_t>(at - begin_));
  return false;
}

std::string TextCursor::located(std::string message, std::size_t at) const {
  if (!options_.locate) return message;
  return message + " at " + where(at);
}

Token TextCursor::peek() {
  if (failed()) return Token::none;
  skip_ws();
  start_ = p_;
  if (p_ == end_) {
    fail_at(p_);
    return Token::none;
  }
  switch (*p_) {
    case '{':
      return Token::object;
    case '[':
      return Token::array;
    case '"':
      return Token::string;
    case 't':
    case 'f':
      return Token::boolean;
    case 'n':
      return Token::null;
    default:
      if (*p_ == '-' || is_digit(*p_)) return Token::number;
      fail_at(p_);
      return Token::none;
  }
}

bool TextCursor::read_null() {
  if (peek() != Token::null) return false;
  if (end_ - p_ >= 4 && std::memcmp(p_, "null", 4) == 0) {
    p_ += 4;
    return true;
  }
  return fail_at(p_);
}

bool TextCursor::read_bool(bool& out) {
  if (peek() != Token::boolean) return false;
  if (end_ - p_ >= 4 && std::memcmp(p_, "true", 4) == 0) {
    p_ += 4;
    out = true;
    return true;
  }
  if (end_ - p_ >= 5 && std::memcmp(p_, "false", 5) == 0) {
    p_ += 5;
    out = false;
    return true;
  }
  return fail_at(p_);
}

bool TextCursor::read_number(Number& out) { return scan_number(&out, nullptr); }

bool TextCursor::read_double(double& out) { return scan_number(nullptr, &out); }

bool TextCursor::scan_number(Number* out, double* as_double) {
  if (peek() != Token::number) return false;
  const char* s = p_;
  const bool negative = *p_ == '-';
  if (negative) ++p_;
  if (p_ == end_ || !is_digit(*p_)) return fail_at(p_);
  const char* digits = p_;
  if (*p_ == '0') {
    ++p_;
  } else {
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  const char* digits_end = p_;
  bool fraction = false;
  std::int64_t exponent = 0;
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    if (p_ == end_ || !is_digit(*p_)) return fail_at(p_);
    while (p_ < end_ && is_digit(*p_)) ++p_;
    fraction = true;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    bool minus = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) minus = *p_++ == '-';
    if (p_ == end_ || !is_digit(*p_)) return fail_at(p_);
    for (; p_ < end_ && is_digit(*p_); ++p_) {
      if (exponent < 100000) exponent = exponent * 10 + (*p_ - '0');
    }
    if (minus) exponent = -exponent;
    fraction = true;
  }
  if (as_double) {
    double d = 0;
    if (std::from_chars(s, p_, d).ec == std::errc::result_out_of_range) {
      // Too large gives an infinity, too small a zero, as strtod would.
      const auto magnitude = static_cast<std::int64_t>(digits_end - digits) - 1 + exponent;
      d = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
      if (negative) d = -d;
    }
    *as_double = d;
  }
  if (!out) return true;
  *out = Number{};
  if (fraction) {
    out->kind = Number::fraction;
    return true;
  }
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (const char* d = digits; d < digits_end; ++d) {
    const auto v = static_cast<std::uint64_t>(*d - '0');
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - v) / 10) {
      overflow = true;
      break;
    }
    magnitude = magnitude * 10 + v;
  }
  constexpr std::uint64_t int64_max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (overflow) {
    out->kind = Number::out_of_range;
  } else if (negative) {
    if (magnitude > int64_max + 1) {
      out->kind = Number::out_of_range;
    } else {
      out->kind = Number::int64;
      out->i = magnitude == int64_max + 1 ? std::numeric_limits<std::int64_t>::min()
                                          : -static_cast<std::int64_t>(magnitude);
    }
  } else if (magnitude > int64_max) {
    out->kind = Number::uint64;
    out->u = magnitude;
  } else {
    out->kind = Number::int64;
    out->i = static_cast<std::int64_t>(magnitude);
  }
  return true;
}

// p_ is on the opening quotation mark; `out` (when given) gets the decoded text.
bool TextCursor::scan_string(std::string* out) {
  ++p_;
  const char* run = p_;
  for (;;) {
    if (p_ == end_) return fail_at(p_);
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      if (out) out->append(run, p_);
      ++p_;
      return true;
    }
    if (c < 0x20) return fail_at(p_);
    if (c < 0x80 && c != '\\') {
      ++p_;
      continue;
    }
    if (c >= 0x80) {
      const Utf8Char ch = decode_utf8(std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)),
                                      static_cast<std::size_t>(p_ - begin_), Utf8Broken::replace);
      if (!ch.well_formed) return fail_at(p_);
      p_ += ch.size;
      continue;
    }
    // An escape.
    if (out) out->append(run, p_);
    const char* esc = p_;
    ++p_;
    if (p_ == end_) return fail_at(p_);
    char e = *p_++;
    char simple = 0;
    switch (e) {
      case '"': simple = '"'; break;
      case '\\': simple = '\\'; break;
      case '/': simple = '/'; break;
      case 'b': simple = '\b'; break;
      case 'f': simple = '\f'; break;
      case 'n': simple = '\n'; break;
      case 'r': simple = '\r'; break;
      case 't': simple = '\t'; break;
      case 'u': break;
      default: return fail_at(esc);
    }
    if (e != 'u') {
      if (out) *out += simple;
      run = p_;
      continue;
    }
    auto hex4 = [&](std::uint32_t& v) {
      if (end_ - p_ < 4) return false;
      v = 0;
      for (int k = 0; k < 4; ++k) {
        const int h = hex_value(p_[k]);
        if (h < 0) return false;
        v = v * 16 + static_cast<std::uint32_t>(h);
      }
      p_ += 4;
      return true;
    };
    std::uint32_t cp = 0;
    if (!hex4(cp)) return fail_at(esc);
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at(esc);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      std::uint32_t low = 0;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return fail_at(esc);
      p_ += 2;
      if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail_at(esc);
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    if (out) append_utf8(*out, cp);
    run = p_;
  }
}

bool TextCursor::read_string(std::string& out) {
  if (peek() != Token::string) return false;
  return scan_string(&out);
}

bool TextCursor::read_key(std::string_view& key) {
  key_start_ = p_;
  // Most names hold neither escapes nor other bytes that need a look: hand
  // out a view of the text itself.
  const char* q = p_ + 1;
  while (q < end_) {
    const auto c = static_cast<unsigned char>(*q);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
    ++q;
  }
  if (q < end_ && *q == '"') {
    key = std::string_view(p_ + 1, static_cast<std::size_t>(q - p_ - 1));
    p_ = q + 1;
    return true;
  }
  scratch_.clear();
  if (!scan_string(&scratch_)) return false;
  key = scratch_;
  return true;
}

bool TextCursor::skip_value() {
  switch (peek()) {
    case Token::none:
      return false;
    case Token::null:
      return read_null();
    case Token::boolean: {
      bool b = false;
      return read_bool(b);
    }
    case Token::number:
      return scan_number(nullptr, nullptr);
    case Token::string:
      return scan_string(nullptr);
    case Token::object: {
      if (!enter_object()) return false;
      bool first = true;
      std::string_view key;
      while (next_member(first, key)) {
        if (!skip_value()) return false;
      }
      return !failed();
    }
    case Token::array: {
      if (!enter_array()) return false;
      bool first = true;
      while (next_element(first)) {
        if (!skip_value()) return false;
      }
      return !failed();
    }
  }
  return false;
}

bool TextCursor::capture(Json& out, bool reject_duplicate_keys) {
  if (peek() == Token::none) return false;
  const char* s = p_;
  const int depth = depth_;
  if (!skip_value()) return false;
  auto tree = parse(std::string_view(s, static_cast<std::size_t>(p_ - s)),
                    ParseOptions{options_.max_depth - depth, reject_duplicate_keys});
  if (!tree) {
    // The text is JSON already; what the tree parser still refuses is a
    // repeated member (when asked to) or a number beyond the double's range.
    if (syntax_.empty()) {
      const bool malformed = tree.error_kind() == ErrorKind::malformed_json;
      syntax_ = malformed ? "malformed JSON at " + where(static_cast<std::size_t>(s - begin_)) : tree.error();
    }
    return false;
  }
  out = std::move(*tree);
  return true;
}

bool TextCursor::enter_object() {
  if (peek() != Token::object) return false;
  if (depth_ >= options_.max_depth) {
    syntax_ = "JSON nested deeper than " + std::to_string(options_.max_depth) + " levels";
    return false;
  }
  ++depth_;
  ++p_;
  return true;
}

bool TextCursor::enter_array() {
  if (peek() != Token::array) return false;
  if (depth_ >= options_.max_depth) {
    syntax_ = "JSON nested deeper than " + std::to_string(options_.max_depth) + " levels";
    return false;
  }
  ++depth_;
  ++p_;
  return true;
}

bool TextCursor::next_member(bool& first, std::string_view& key) {
  if (failed()) return false;
  skip_ws();
  if (p_ == end_) return fail_at(p_);
  if (*p_ == '}') {
    ++p_;
    --depth_;
    return false;
  }
  if (!first) {
    if (*p_ != ',') return fail_at(p_);
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_at(p_);
  }
  first = false;
  if (*p_ != '"') return fail_at(p_);
  if (!read_key(key)) return false;
  skip_ws();
  if (p_ == end_ || *p_ != ':') return fail_at(p_);
  ++p_;
  return true;
}

bool TextCursor::next_element(bool& first) {
  if (failed()) return false;
  skip_ws();
  if (p_ == end_) return fail_at(p_);
  if (*p_ == ']') {
    ++p_;
    --depth_;
    return false;
  }
  if (!first) {
    if (*p_ != ',') return fail_at(p_);
    ++p_;
    skip_ws();
    if (p_ == end_) return fail_at(p_);
    if (*p_ == ']') return fail_at(p_);
  }
  first = false;
  return true;
}

bool TextCursor::at_end() {
  if (failed()) return false;
  skip_ws();
  if (p_ != end_) return fail_at(p_);
  return true;
}

std::string TextCursor::mismatch(std::string_view expected) {
  const Token t = peek();
  const std::size_t at = value_start();
  std::string_view found;
  switch (t) {
    case Token::none:
      return {};
    case Token::null:
      found = "null";
      break;
    case Token::boolean:
      found = "a boolean";
      break;
    case Token::number: {
      Number n;
      if (!read_number(n)) return {};
      found = n.kind == Number::fraction ? "a number" : "an integer";
      break;
    }
    case Token::string:
      found = "a string";
      break;
    case Token::array:
      found = "an array";
      break;
    case Token::object:
      found = "an object";
      break;
  }
  if (t != Token::number && !skip_value()) return {};
  return located("expected " + std::string(expected) + ", found " + std::string(found), at);
}

// ---- TreeCursor ----

Token TreeCursor::peek() const {
  switch (cur_->type()) {
    case Json::value_t::null:
      return Token::null;
    case Json::value_t::boolean:
      return Token::boolean;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return Token::number;
    case Json::value_t::string:
      return Token::string;
    case Json::value_t::array:
      return Token::array;
    case Json::value_t::object:
      return Token::object;
    default:
      return Token::null;
  }
}

bool TreeCursor::read_number(Number& out) const {
  out = Number{};
  switch (cur_->type()) {
    case Json::value_t::number_integer:
      out.kind = Number::int64;
      out.i = cur_->get<std::int64_t>();
      break;
    case Json::value_t::number_unsigned: {
      const auto u = cur_->get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        out.kind = Number::uint64;
        out.u = u;
      } else {
        out.kind = Number::int64;
        out.i = static_cast<std::int64_t>(u);
      }
      break;
    }
    default:
      out.kind = Number::fraction;
      break;
  }
  return true;
}

bool TreeCursor::next_member(bool&, std::string_view& key) {
  Frame& f = frames_.back();
  const auto& obj = f.node->get_ref<const Json::object_t&>();
  if (f.index >= obj.size()) {
    frames_.pop_back();
    return false;
  }
  const auto& member = *(obj.begin() + static_cast<std::ptrdiff_t>(f.index++));
  key = member.first;
  cur_ = &member.second;
  return true;
}

bool TreeCursor::next_element(bool&) {
  Frame& f = frames_.back();
  const auto& arr = f.node->get_ref<const Json::array_t&>();
  if (f.index >= arr.size()) {
    frames_.pop_back();
    return false;
  }
  cur_ = &arr[f.index++];
  return true;
}

const std::string& TreeCursor::syntax_error() const {
  static const std::string none;
  return none;
}

std::string TreeCursor::mismatch(std::string_view expected) const { return detail::mismatch(expected, *cur_); }

}  // namespace qm::json
