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
//   };
//
// Reading: members matched by exact name in any order; members the table does
// not name are skipped; a missing required member, or a value of the wrong
// kind, fails; absent and null are the same for optional and defaulted
// members; the array form (member values in declared order) is accepted;
// integers must be written without fraction or exponent and fit their type.
// A repeated member is caught by the parser (ParseOptions::reject_duplicate_keys),
// which `read_record_text` switches on.
//
// Messages name the record, the member and the kind of problem, never a value.
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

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

// A type with a hand-written reader/writer (tagged unions and the like)
// specialises Codec with `static std::optional<std::string> read(const Json&, T&)`
// and `static Json write(const T&)`.
template <class T>
struct Codec;

enum class Presence {
  required,   // must be there and not null
  optional,   // std::optional member: absent or null -> nullopt
  defaulted,  // absent or null -> the member's default value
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

// An object read as a list of (key, value) pairs in document order.
template <class T>
struct OrderedMap {
  std::vector<std::pair<std::string, T>> entries;
  bool operator==(const OrderedMap&) const = default;
};

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class T, class C, class A>
struct is_map<std::map<std::string, T, C, A>> : std::true_type {};
template <class T>
struct is_ordered_map : std::false_type {};
template <class T>
struct is_ordered_map<OrderedMap<T>> : std::true_type {};

template <class T>
concept HasCodec = requires(const Json& j, T& t) {
  { Codec<T>::read(j, t) } -> std::same_as<std::optional<std::string>>;
};

template <class T>
std::string expected_kind() {
  if constexpr (std::is_same_v<T, bool>) {
    return "a boolean";
  } else if constexpr (std::is_integral_v<T>) {
    std::string s = std::is_signed_v<T> ? "a signed " : "an unsigned ";
    return s + std::to_string(sizeof(T) * 8) + "-bit integer";
  } else if constexpr (std::is_floating_point_v<T>) {
    return "a number";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "a string";
  } else if constexpr (is_vector<T>::value) {
    return "an array";
  } else if constexpr (is_map<T>::value || is_ordered_map<T>::value) {
    return "an object";
  } else if constexpr (RecordType<T>) {
    return std::string("a ") + std::string(Record<T>::name) + " record";
  } else {
    return "a value";
  }
}

inline std::string mismatch(std::string_view expected, const Json& found) {
  return "expected " + std::string(expected) + ", found " + std::string(kind_name(found));
}

template <class T>
std::optional<std::string> read_integer(const Json& j, T& out) {
  if (j.is_number_unsigned()) {
    auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return "expected " + expected_kind<T>() + ", found an integer out of range";
    }
    out = static_cast<T>(v);
    return std::nullopt;
  }
  if (j.is_number_integer()) {
    auto v = j.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (v < 0) return "expected " + expected_kind<T>() + ", found an integer out of range";
      if (static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) {
        return "expected " + expected_kind<T>() + ", found an integer out of range";
      }
    } else {
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        return "expected " + expected_kind<T>() + ", found an integer out of range";
      }
    }
    out = static_cast<T>(v);
    return std::nullopt;
  }
  if (j.is_number_float()) {
    return "expected " + expected_kind<T>() + ", found a number with a fraction or exponent";
  }
  return mismatch(expected_kind<T>(), j);
}

}  // namespace detail

template <class T>
std::optional<std::string> read_value(const Json& j, T& out);
template <class T>
Json write_value(const T& v);

// Reads a record from a tree; the error is a full message.
template <RecordType R>
std::optional<std::string> read_record_into(const Json& j, R& out);

template <RecordType R>
Result<R> read_record(const Json& j) {
  R out{};
  if (auto e = read_record_into(j, out)) return err(std::move(*e));
  return out;
}

// Parses text (repeated members rejected) and reads one value of type T.
template <class T>
Result<T> read_text(std::string_view text, int max_depth = default_max_depth) {
  auto tree = parse(text, ParseOptions{max_depth, true});
  if (!tree) return std::move(tree).take_error();
  T out{};
  if (auto e = read_value(*tree, out)) return err(std::move(*e));
  return out;
}

template <RecordType R>
Json write_record(const R& r);

template <class T>
std::string to_json_text(const T& v) {
  return dump(write_value(v));
}

// ---- implementation ----

template <class T>
std::optional<std::string> read_value(const Json& j, T& out) {
  if constexpr (detail::HasCodec<T>) {
    return Codec<T>::read(j, out);
  } else if constexpr (std::is_same_v<T, Json>) {
    out = j;
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return detail::mismatch("a boolean", j);
    out = j.get<bool>();
    return std::nullopt;
  } else if constexpr (std::is_integral_v<T>) {
    return detail::read_integer(j, out);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return detail::mismatch("a number", j);
    out = j.get<T>();
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return detail::mismatch("a string", j);
    out = j.get_ref<const std::string&>();
    return std::nullopt;
  } else if constexpr (detail::is_optional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return std::nullopt;
    }
    typename T::value_type inner{};
    if (auto e = read_value(j, inner)) return e;
    out = std::move(inner);
    return std::nullopt;
  } else if constexpr (detail::is_vector<T>::value) {
    if (!j.is_array()) return detail::mismatch("an array", j);
    out.clear();
    out.reserve(j.size());
    std::size_t i = 0;
    for (const auto& el : j) {
      typename T::value_type v{};
      if (auto e = read_value(el, v)) return "element " + std::to_string(i) + ": " + *e;
      out.push_back(std::move(v));
      ++i;
    }
    return std::nullopt;
  } else if constexpr (detail::is_map<T>::value) {
    if (!j.is_object()) return detail::mismatch("an object", j);
    out.clear();
    for (const auto& [k, el] : j.items()) {
      typename T::mapped_type v{};
      if (auto e = read_value(el, v)) return "entry `" + k + "`: " + *e;
      out.emplace(k, std::move(v));
    }
    return std::nullopt;
  } else if constexpr (detail::is_ordered_map<T>::value) {
    if (!j.is_object()) return detail::mismatch("an object", j);
    out.entries.clear();
    for (const auto& [k, el] : j.items()) {
      std::remove_cvref_t<decltype(out.entries[0].second)> v{};
      if (auto e = read_value(el, v)) return "entry `" + k + "`: " + *e;
      out.entries.emplace_back(k, std::move(v));
    }
    return std::nullopt;
  } else if constexpr (RecordType<T>) {
    return read_record_into(j, out);
  } else {
    static_assert(sizeof(T) == 0, "no JSON reader for this type");
  }
}

namespace detail {

template <class R, class M>
std::optional<std::string> read_field(const Field<R, M>& f, const Json* j, R& out) {
  const std::string rec(Record<R>::name);
  if (j == nullptr || j->is_null()) {
    switch (f.presence) {
      case Presence::required:
        if (j == nullptr) return rec + ": missing required member `" + std::string(f.name) + "`";
        return rec + "." + std::string(f.name) + ": " + mismatch(expected_kind<M>(), *j);
      case Presence::optional:
        if constexpr (is_optional<M>::value) out.*(f.member) = std::nullopt;
        return std::nullopt;
      case Presence::defaulted:
        out.*(f.member) = M{};
        return std::nullopt;
    }
  }
  if (auto e = read_value(*j, out.*(f.member))) {
    return rec + "." + std::string(f.name) + ": " + *e;
  }
  return std::nullopt;
}

template <class R, class M>
constexpr bool field_required(const Field<R, M>& f) {
  return f.presence == Presence::required;
}

}  // namespace detail

template <RecordType R>
std::optional<std::string> read_record_into(const Json& j, R& out) {
  constexpr auto& fields = Record<R>::fields;
  constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
  std::optional<std::string> error;
  if (j.is_object()) {
    std::apply(
        [&](const auto&... f) {
          ((error ? void() : void([&] {
             auto it = j.find(std::string(f.name));
             error = detail::read_field(f, it == j.end() ? nullptr : &*it, out);
           }())),
           ...);
        },
        fields);
    return error;
  }
  if (j.is_array()) {
    if (j.size() > n) {
      return std::string(Record<R>::name) + ": array form has " + std::to_string(j.size()) +
             " elements, at most " + std::to_string(n) + " expected";
    }
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
          ((error ? void() : void([&] {
             error = detail::read_field(f, i < j.size() ? &j[i] : nullptr, out);
             ++i;
           }())),
           ...);
        },
        fields);
    return error;
  }
  return std::string(Record<R>::name) + ": " +
         detail::mismatch("an object or an array", j);
}

template <class T>
Json write_value(const T& v) {
  if constexpr (detail::HasCodec<T>) {
    return Codec<T>::write(v);
  } else if constexpr (std::is_same_v<T, Json>) {
    return v;
  } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> ||
                       std::is_same_v<T, std::string>) {
    return Json(v);
  } else if constexpr (detail::is_optional<T>::value) {
    return v ? write_value(*v) : Json(nullptr);
  } else if constexpr (detail::is_vector<T>::value) {
    Json a = Json::array();
    for (const auto& el : v) a.push_back(write_value(el));
    return a;
  } else if constexpr (detail::is_map<T>::value) {
    Json o = Json::object();
    for (const auto& [k, el] : v) o[k] = write_value(el);
    return o;
  } else if constexpr (detail::is_ordered_map<T>::value) {
    Json o = Json::object();
    for (const auto& [k, el] : v.entries) o[k] = write_value(el);
    return o;
  } else if constexpr (RecordType<T>) {
    return write_record(v);
  } else {
    static_assert(sizeof(T) == 0, "no JSON writer for this type");
  }
}

template <RecordType R>
Json write_record(const R& r) {
  Json o = Json::object();
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              const auto& m = r.*(f.member);
              if constexpr (detail::is_optional<std::remove_cvref_t<decltype(m)>>::value) {
                if (!m && f.absent == WriteAbsent::omit) return;
              }
              o[std::string(f.name)] = write_value(m);
            }(),
            ...);
      },
      Record<R>::fields);
  return o;
}

}  // namespace qm::json
