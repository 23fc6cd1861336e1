#pragma once
// The two sources the record reader reads from, with one set of operations:
// JSON text in one pass without an intermediate tree (files and bodies), and
// a tree that is already parsed (the dispatcher's arguments). The rules that
// drive them are json/record.hpp's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"

namespace qm::json {

struct ReadOptions {
  int max_depth = default_max_depth;
  // Semantic errors end with " at line L column C" of the value concerned.
  bool locate = false;
};

enum class Token { none, null, boolean, number, string, array, object };

// A JSON number as the integer rules see it.
struct Number {
  enum Kind { int64, uint64, out_of_range, fraction } kind = int64;
  std::int64_t i = 0;   // kind int64
  std::uint64_t u = 0;  // kind uint64 (above the int64 range)
};

// One pass over JSON text. Every operation that meets text that is not JSON
// records the first such problem ("malformed JSON at line L column C", or the
// depth limit) and returns false / Token::none; `failed()` then stays true.
class TextCursor {
 public:
  TextCursor(std::string_view text, ReadOptions options);

  // The kind of the value at the cursor (white space skipped).
  Token peek();
  bool read_null();
  bool read_bool(bool& out);
  bool read_number(Number& out);
  bool read_double(double& out);
  bool read_string(std::string& out);
  bool skip_value();
  // The value at the cursor as a tree (for untyped members and Codec types).
  bool capture(Json& out, bool reject_duplicate_keys);

  bool enter_object();
  // Moves to the next member's value: true with its name, false after the
  // closing brace (or on a syntax error). `key` lives until the next call.
  bool next_member(bool& first, std::string_view& key);
  bool enter_array();
  bool next_element(bool& first);
  // Only white space is left.
  bool at_end();

  bool failed() const { return !syntax_.empty(); }
  const std::string& syntax_error() const { return syntax_; }

  // "expected X, found Y" for the value at the cursor, which is skipped; an
  // empty text when skipping it met a syntax error.
  std::string mismatch(std::string_view expected);
  std::size_t value_start() const { return static_cast<std::size_t>(start_ - begin_); }
  std::size_t member_start() const { return static_cast<std::size_t>(key_start_ - begin_); }
  std::string located(std::string message, std::size_t at) const;

  struct Mark {
    const char* p;
    int depth;
  };
  Mark mark() const { return {p_, depth_}; }
  void reset(Mark m) {
    p_ = m.p;
    depth_ = m.depth;
  }

 private:
  void skip_ws();
  bool fail_at(const char* at);
  bool scan_number(Number* out, double* as_double);
  bool scan_string(std::string* out);
  bool read_key(std::string_view& key);
  std::string where(std::size_t offset) const;

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* start_;
  const char* key_start_;
  ReadOptions options_;
  int depth_ = 0;
  std::string syntax_;
  std::string scratch_;
};

// The same operations over a parsed tree (no syntax errors, no positions).
class TreeCursor {
 public:
  explicit TreeCursor(const Json& root) : cur_(&root) {}

  Token peek() const;
  bool read_null() { return true; }
  bool read_bool(bool& out) {
    out = cur_->get<bool>();
    return true;
  }
  bool read_number(Number& out) const;
  bool read_double(double& out) const {
    out = cur_->get<double>();
    return true;
  }
  bool read_string(std::string& out) {
    out = cur_->get_ref<const std::string&>();
    return true;
  }
  bool skip_value() { return true; }
  bool capture(Json& out, bool) {
    out = *cur_;
    return true;
  }
  bool enter_object() {
    frames_.push_back({cur_, 0});
    return true;
  }
  bool next_member(bool& first, std::string_view& key);
  bool enter_array() {
    frames_.push_back({cur_, 0});
    return true;
  }
  bool next_element(bool& first);
  bool at_end() { return true; }

  bool failed() const { return false; }
  const std::string& syntax_error() const;
  std::string mismatch(std::string_view expected) const;
  std::size_t value_start() const { return 0; }
  std::size_t member_start() const { return 0; }
  std::string located(std::string message, std::size_t) const { return message; }

  struct Mark {
    const Json* cur;
    std::size_t frames;
  };
  Mark mark() const { return {cur_, frames_.size()}; }
  void reset(Mark m) {
    cur_ = m.cur;
    frames_.resize(m.frames);
  }

 private:
  struct Frame {
    const Json* node;
    std::size_t index;
  };
  const Json* cur_;
  std::vector<Frame> frames_;
};

namespace detail {

// "expected X, found Y": the wording of a value of the wrong kind.
inline std::string mismatch(std::string_view expected, const Json& found) {
  return "expected " + std::string(expected) + ", found " + std::string(kind_name(found));
}

}  // namespace detail

}  // namespace qm::json
