#pragma once
// JSON for the whole program: one tree type that keeps member order, one
// parser with a depth limit and messages that never quote the input, a compact
// writer, and the strict record reader (record.hpp).
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/utf8.hpp"

namespace qm {

// Member order is kept: records are written in declared order.
using Json = nlohmann::ordered_json;

namespace json {

inline constexpr int default_max_depth = 128;

struct ParseOptions {
  int max_depth = default_max_depth;
  // Records reject a repeated member; untyped peer JSON keeps the last one.
  bool reject_duplicate_keys = false;
};

// Parses one JSON document (only white space may follow it). The error names
// the line and column of the problem, never the text around it.
Result<Json> parse(std::string_view text, const ParseOptions& options = {});

// Compact output (no white space); invalid UTF-8 in strings becomes U+FFFD.
std::string dump(const Json& value);

// Appends `text` as a JSON string: only the quotation mark, the reverse solidus
// and the characters below U+0020 are escaped (\b \t \n \f \r short, the rest
// as \u00xx in lower case); invalid UTF-8 becomes U+FFFD as in `lossy_utf8`.
void append_json_string(std::string& out, std::string_view text);

// The UTF-8 rules are base's, named here too for the callers that read text
// the way the JSON reader does.
using qm::append_utf8;
using qm::lossy_utf8;

// The kind of a value as the reader's messages name it ("a string", "null").
std::string_view kind_name(const Json& value);

// Where byte `offset` of `text` lies, as the reader's messages say it:
// "line L column C", both counted from 1.
std::string line_column(std::string_view text, std::size_t offset);

}  // namespace json
}  // namespace qm
