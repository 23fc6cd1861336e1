#include "json/json.hpp"

#include <vector>

#include "base/utf8.hpp"

namespace qm::json {
namespace {

// Builds the tree from nlohmann's SAX events so that we can stop at a depth
// limit and at a repeated member, and so that the error text is ours: the
// library's own messages quote the input, which may be a player's name.
class TreeBuilder {
 public:
  TreeBuilder(std::string_view text, const ParseOptions& options) : text_(text), options_(options) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
  bool string(std::string& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }

  bool key(std::string& k) {
    Json* obj = stack_.back();
    if (options_.reject_duplicate_keys && obj->contains(k)) {
      return fail("repeated member `" + k + "`");
    }
    pending_key_ = std::move(k);
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    if (error_.empty()) {
      error_ = "malformed JSON at " + where(position);
      malformed_ = true;
    }
    return false;
  }

  Result<Json> finish(bool accepted) {
    if (!error_.empty()) return err(error_, malformed_ ? ErrorKind::malformed_json : ErrorKind::other);
    if (!accepted) return err("malformed JSON", ErrorKind::malformed_json);
    return std::move(root_);
  }

  // `position` as the library counts it: one past the offending byte.
  std::string where(std::size_t position) const {
    // nlohmann counts the offending byte as read: step back onto it.
    std::size_t end = position > 0 ? position - 1 : 0;
    if (end > text_.size()) end = text_.size();
    return line_column(text_, end);
  }

 private:
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  Json* place(Json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json* parent = stack_.back();
    if (parent->is_array()) {
      parent->push_back(std::move(v));
      return &parent->back();
    }
    auto& slot = (*parent)[pending_key_];
    slot = std::move(v);
    return &slot;
  }

  bool put(Json&& v) {
    place(std::move(v));
    return true;
  }

  bool open(Json&& container) {
    if (static_cast<int>(stack_.size()) >= options_.max_depth) {
      return fail("JSON nested deeper than " + std::to_string(options_.max_depth) + " levels");
    }
    stack_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  ParseOptions options_;
  Json root_;
  std::vector<Json*> stack_;
  std::string pending_key_;
  std::string error_;
  bool malformed_ = false;  // error_ is the syntax's, not a rule's
};

}  // namespace

Result<Json> parse(std::string_view text, const ParseOptions& options) {
  // The library's lexer takes a NUL byte for the end of the input, so that
  // "{}" NUL "anything" would read as "{}". No NUL byte is JSON anywhere:
  // parse what comes before it, and fail at it when that much was a value.
  const std::size_t nul = text.find('\0');
  const std::string_view head = text.substr(0, nul);
  TreeBuilder builder(text, options);
  bool accepted = false;
  try {
    accepted = Json::sax_parse(head.begin(), head.end(), &builder, Json::input_format_t::json, true);
  } catch (const std::exception&) {
    return err("malformed JSON", ErrorKind::malformed_json);
  }
  auto tree = builder.finish(accepted);
  if (tree && nul != std::string_view::npos) {
    return err("malformed JSON at " + builder.where(nul + 1), ErrorKind::malformed_json);
  }
  return tree;
}

std::string dump(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

void append_json_string(std::string& out, std::string_view in) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  const std::size_t n = in.size();
  auto flush = [&] { out.append(in.data() + run, i - run); };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const Utf8Char ch = decode_utf8(in, i, Utf8Broken::replace);
      if (ch.well_formed) {
        i += ch.size;
        continue;
      }
      flush();
      out += kReplacement;
      i += ch.size;
      run = i;
      continue;
    }
    flush();
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
    ++i;
    run = i;
  }
  flush();
  out += '"';
}

std::string line_column(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string_view kind_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "a value";
  }
}

}  // namespace qm::json
