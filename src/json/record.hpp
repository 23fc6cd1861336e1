#pragma once
// The strict record reader and the ordered writer, driven by one field table
// per record.
//
// A record type declares its table once:
//
//   struct QueueInfo { std::int64_t queueId; std::string map; std::optional<std::string> notes; };
//   template <> struct qm::json::Record<QueueInfo> {
//     static constexpr std::string_view name = "QueueInfo";
//     static constexpr auto fields = std::make_tuple(
//         required("queueId", &QueueInfo::queueId),
//         required("map", &QueueInfo::map),
//         optional("notes", &QueueInfo::notes));
//     // Optional knobs:
//     //   static constexpr bool exact_array = true;   // array form needs every member
//     //   static constexpr std::string_view expected = "struct QueueInfo";  // wrong-kind text
//     //   static std::optional<std::string> check(const QueueInfo&);       // after reading
//     //   static constexpr std::size_t min_array = 2;  // a shorter array form fails as too short
//     //   static constexpr std::string_view length_expected = "struct QueueInfo with 3 elements";
//     //                                                // the wrong-length text names this
//   };
//
// Reading: members matched by exact name in any order; members the table does
// not name are skipped (whatever they hold, repeated or not); a repeated
// declared member, a missing required member, or a value of the wrong kind
// fails; absent and null are the same for optional and defaulted members
// (`defaulted_if_absent` members take their default only when absent); the
// array form (member values in declared order) is accepted; integers must be
// written without fraction or exponent and fit their type; in a map a
// repeated key replaces the earlier value.
//
// The same rules run over two sources: JSON text, read in one pass without an
// intermediate tree (files and bodies), and a tree that is already parsed (the
// dispatcher's arguments, which arrive as a tree). A tree cannot show a
// repeated member any more; the text source does.
//
// A tagged union is a std::variant of record types with a `Tagged` trait: an
// object whose tag member (at any position, once) names the alternative by its
// record name, or an array whose first element is that name followed by the
// alternative's members.
//
// Messages name the record, the member and the kind of problem, never a value
// or a piece of the input; with `ReadOptions::locate` they also give the line
// and column.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "json/cursor.hpp"
#include "json/json.hpp"

namespace qm::json {

// Specialised per record type; see the comment at the top.
template <class T>
struct Record;

template <class T>
concept RecordType = requires {
  { Record<T>::name } -> std::convertible_to<std::string_view>;
  Record<T>::fields;
};

// Specialised per tagged union (a std::variant of record types):
//   static constexpr std::string_view name = "AssetRequest";
//   static constexpr std::string_view tag = "type";
//   optional: static std::optional<std::string> check(const T&);
template <class T>
struct Tagged;

// A type with a hand-written reader/writer specialises Codec with
// `static std::optional<std::string> read(const Json&, T&)` and
// `static Json write(const T&)`. From text it is handed the parsed value.
template <class T>
struct Codec;

enum class Presence {
  required,             // must be there and not null
  optional,             // std::optional member: absent or null -> nullopt
  defaulted,            // absent or null -> the member's default value
  defaulted_if_absent,  // absent -> the member's default value; null fails
};

// How an absent optional member is written.
enum class WriteAbsent { as_null, omit };

template <class R, class M>
struct Field {
  std::string_view name;
  M R::*member;
  Presence presence;
  WriteAbsent absent = WriteAbsent::as_null;
};

template <class R, class M>
constexpr Field<R, M> required(std::string_view name, M R::*member) {
  return {name, member, Presence::required};
}
template <class R, class M>
constexpr Field<R, M> optional(std::string_view name, M R::*member,
                               WriteAbsent absent = WriteAbsent::as_null) {
  return {name, member, Presence::optional, absent};
}
template <class R, class M>
constexpr Field<R, M> defaulted(std::string_view name, M R::*member) {
  return {name, member, Presence::defaulted};
}
template <class R, class M>
constexpr Field<R, M> defaulted_if_absent(std::string_view name, M R::*member) {
  return {name, member, Presence::defaulted_if_absent};
}

// An object read as a list of (key, value) pairs in document order; a
// repeated key replaces the earlier value in its first position.
template <class T>
struct OrderedMap {
  std::vector<std::pair<std::string, T>> entries;
  bool operator==(const OrderedMap&) const = default;
};

// ---- reading ----

// Reads a value from a tree; the error is a full message.
template <class T>
std::optional<std::string> read_value(const Json& j, T& out);

// The record rules alone, even when R also has a Codec (whose read may call
// this to do the record part).
template <RecordType R>
std::optional<std::string> read_record_into(const Json& j, R& out);

template <RecordType R>
Result<R> read_record(const Json& j);

// Reads one value of type T from JSON text in one pass; only white space may
// follow it. A syntax error anywhere before the first semantic problem wins.
template <class T>
Result<T> read_text(std::string_view text, const ReadOptions& options);
template <class T>
Result<T> read_text(std::string_view text, int max_depth = default_max_depth);

// ---- writing ----

template <class T>
Json write_value(const T& v);

template <RecordType R>
Json write_record(const R& r);

// Appends the compact JSON form of `v` to `out`, straight from the value.
template <class T>
void write_to(std::string& out, const T& v);

// The compact JSON text of `v`, in a buffer that starts with room for 128 bytes.
template <class T>
std::string to_json_text(const T& v);

}  // namespace qm::json

// The rules behind these, which only their instantiations need.
#include "json/detail/record_read.hpp"
#include "json/detail/record_write.hpp"
