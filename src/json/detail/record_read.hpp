#pragma once
// The reading rules of json/record.hpp, over either cursor: that header's
// declarations say what they do; it includes this file at its end, and
// nothing else should.
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace qm::json {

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
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};

template <class T>
concept HasCodec = requires(const Json& j, T& t) {
  { Codec<T>::read(j, t) } -> std::same_as<std::optional<std::string>>;
};

template <class T>
concept TaggedType = is_variant<T>::value && requires {
  { Tagged<T>::name } -> std::convertible_to<std::string_view>;
  { Tagged<T>::tag } -> std::convertible_to<std::string_view>;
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

template <RecordType R>
inline constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>;

template <class R>
constexpr bool exact_array() {
  if constexpr (requires { Record<R>::exact_array; }) {
    return Record<R>::exact_array;
  } else {
    return false;
  }
}

template <class R>
constexpr std::size_t min_array() {
  if constexpr (requires { Record<R>::min_array; }) {
    return Record<R>::min_array;
  } else {
    return 0;
  }
}

template <class R>
std::string wrong_length(std::size_t count, std::size_t want, bool exact) {
  std::string m = std::string(Record<R>::name) + ": array form has " + std::to_string(count) + " elements, ";
  if constexpr (requires { Record<R>::length_expected; }) {
    return m + "expected " + std::string(Record<R>::length_expected);
  } else {
    return m + (exact ? "" : "at most ") + std::to_string(want) + " expected";
  }
}

template <class R>
std::string record_expected() {
  if constexpr (requires { Record<R>::expected; }) {
    return std::string(Record<R>::expected);
  } else {
    return "an object or an array";
  }
}

// A syntax error travels as an empty message: the cursor holds the text, and
// the top level answers it unprefixed.
inline std::optional<std::string> syntax() { return std::string(); }

template <class C>
std::optional<std::string> prefixed(const C& c, std::string_view prefix, std::optional<std::string> e) {
  if (!e || c.failed()) return e;
  return std::string(prefix) + *e;
}

template <class C>
std::optional<std::string> wrong_kind(C& c, std::string_view expected) {
  std::string m = c.mismatch(expected);
  if (c.failed()) return syntax();
  return m;
}

template <class C, class T>
std::optional<std::string> read_from(C& c, T& out);

template <class C, class T>
std::optional<std::string> read_integer(C& c, T& out) {
  const Token t = c.peek();
  if (t == Token::none) return syntax();
  if (t != Token::number) return wrong_kind(c, expected_kind<T>());
  const std::size_t at = c.value_start();
  Number n;
  if (!c.read_number(n)) return syntax();
  auto range = [&] {
    return c.located("expected " + expected_kind<T>() + ", found an integer out of range", at);
  };
  switch (n.kind) {
    case Number::int64:
      if constexpr (std::is_unsigned_v<T>) {
        if (n.i < 0 || static_cast<std::uint64_t>(n.i) > std::numeric_limits<T>::max()) return range();
      } else {
        if (n.i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            n.i > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
          return range();
        }
      }
      out = static_cast<T>(n.i);
      return std::nullopt;
    case Number::uint64:
      if constexpr (std::is_unsigned_v<T>) {
        if (n.u > std::numeric_limits<T>::max()) return range();
        out = static_cast<T>(n.u);
        return std::nullopt;
      } else {
        return range();
      }
    case Number::out_of_range:
      return range();
    case Number::fraction:
      break;
  }
  return c.located("expected " + expected_kind<T>() + ", found a number with a fraction or exponent", at);
}

template <class C, class R, class M>
std::optional<std::string> read_member(const Field<R, M>& f, C& c, R& out) {
  M& m = out.*(f.member);
  if (f.presence == Presence::defaulted ||
      (f.presence == Presence::optional && !is_optional<M>::value)) {
    const Token t = c.peek();
    if (t == Token::none) return syntax();
    if (t == Token::null) {
      c.read_null();
      if (f.presence == Presence::defaulted) m = M{};
      return std::nullopt;
    }
  }
  auto e = read_from(c, m);
  if (!e || c.failed()) return e;
  return std::string(Record<R>::name) + "." + std::string(f.name) + ": " + *e;
}

template <class R, class M>
std::optional<std::string> settle_absent(const Field<R, M>& f, R& out) {
  switch (f.presence) {
    case Presence::required:
      return std::string(Record<R>::name) + ": missing required member `" + std::string(f.name) + "`";
    case Presence::optional:
      if constexpr (is_optional<M>::value) (out.*(f.member)).reset();
      return std::nullopt;
    case Presence::defaulted:
    case Presence::defaulted_if_absent:
      out.*(f.member) = M{};
      return std::nullopt;
  }
  return std::nullopt;
}

template <RecordType R>
std::size_t field_index(std::string_view key) {
  std::size_t idx = field_count<R>;
  std::size_t i = 0;
  std::apply([&](const auto&... f) { (void)((f.name == key ? (idx = i, true) : (++i, false)) || ...); },
             Record<R>::fields);
  return idx;
}

template <class C, RecordType R>
std::optional<std::string> read_field_at(std::size_t idx, C& c, R& out) {
  std::optional<std::string> e;
  std::size_t i = 0;
  std::apply([&](const auto&... f) { (void)((i++ == idx ? (e = read_member(f, c, out), true) : false) || ...); },
             Record<R>::fields);
  return e;
}

template <RecordType R>
std::optional<std::string> settle_from(std::size_t first, std::uint64_t seen, R& out) {
  std::optional<std::string> e;
  std::size_t i = 0;
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              const std::size_t k = i++;
              if (e || k < first || ((seen >> k) & 1u)) return;
              e = settle_absent(f, out);
            }(),
            ...);
      },
      Record<R>::fields);
  return e;
}

// After the opening brace.
template <class C, RecordType R>
std::optional<std::string> read_members(C& c, R& out, std::size_t at) {
  constexpr std::size_t n = field_count<R>;
  static_assert(n <= 64, "a record has at most 64 members");
  std::uint64_t seen = 0;
  bool first = true;
  std::string_view key;
  while (c.next_member(first, key)) {
    const std::size_t idx = field_index<R>(key);
    if (idx == n) {
      if (!c.skip_value()) return syntax();
      continue;
    }
    if ((seen >> idx) & 1u) {
      return c.located("repeated member `" + std::string(key) + "`", c.member_start());
    }
    seen |= std::uint64_t{1} << idx;
    if (auto e = read_field_at(idx, c, out)) return e;
  }
  if (c.failed()) return syntax();
  if (auto e = settle_from<R>(0, seen, out)) return c.located(std::move(*e), at);
  return std::nullopt;
}

// After the opening bracket and `consumed` leading elements (a union's tag).
template <class C, RecordType R>
std::optional<std::string> read_positional(C& c, R& out, bool first, std::size_t consumed, std::size_t at) {
  constexpr std::size_t n = field_count<R>;
  constexpr bool exact = exact_array<R>();
  std::size_t count = consumed;
  bool ended = false;
  std::optional<std::string> e;
  bool absent_error = false;
  bool too_short = false;
  std::size_t i = 0;
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              const std::size_t k = i++;
              (void)k;
              if (e || ended) return;
              if (c.next_element(first)) {
                ++count;
                e = read_member(f, c, out);
                return;
              }
              if (c.failed()) {
                e = syntax();
                return;
              }
              ended = true;
              if constexpr (!exact) {
                if (k < min_array<R>()) {
                  too_short = true;
                  return;
                }
                e = settle_from<R>(k, 0, out);
                absent_error = e.has_value();
              }
            }(),
            ...);
      },
      Record<R>::fields);
  if (e) return absent_error ? c.located(std::move(*e), at) : e;
  if (!ended) {
    while (c.next_element(first)) {
      if (!c.skip_value()) return syntax();
      ++count;
    }
    if (c.failed()) return syntax();
  }
  const std::size_t want = consumed + n;
  if (too_short || count > want || (exact && count < want)) {
    return c.located(wrong_length<R>(count, want, exact), at);
  }
  return std::nullopt;
}

template <class T, class V>
std::optional<std::string> run_check(const V& v, std::string_view name) {
  if constexpr (requires { { T::check(v) } -> std::same_as<std::optional<std::string>>; }) {
    if (auto e = T::check(v)) return std::string(name) + ": " + *e;
  }
  return std::nullopt;
}

template <class C, RecordType R>
std::optional<std::string> read_record_from(C& c, R& out) {
  const Token t = c.peek();
  if (t == Token::none) return syntax();
  const std::size_t at = c.value_start();
  std::optional<std::string> e;
  if (t == Token::object) {
    if (!c.enter_object()) return syntax();
    e = read_members(c, out, at);
  } else if (t == Token::array) {
    if (!c.enter_array()) return syntax();
    e = read_positional(c, out, true, 0, at);
  } else {
    return prefixed(c, std::string(Record<R>::name) + ": ", wrong_kind(c, record_expected<R>()));
  }
  if (e) return e;
  return run_check<Record<R>>(out, Record<R>::name);
}

template <class T, std::size_t... I>
bool emplace_kind(T& out, std::string_view kind, std::index_sequence<I...>) {
  return ((Record<std::variant_alternative_t<I, T>>::name == kind ? (out.template emplace<I>(), true) : false) ||
          ...);
}

template <class T, std::size_t... I>
std::string kind_names(std::index_sequence<I...>) {
  std::string s;
  ((s += (I == 0 ? "" : ", "), s += Record<std::variant_alternative_t<I, T>>::name), ...);
  return s;
}

template <class C, TaggedType T>
std::optional<std::string> read_tagged(C& c, T& out) {
  using Seq = std::make_index_sequence<std::variant_size_v<T>>;
  const std::string name(Tagged<T>::name);
  const std::string_view tag = Tagged<T>::tag;
  auto unknown = [&](std::size_t at) {
    return c.located(name + "." + std::string(tag) + ": not a known kind; expected one of " + kind_names<T>(Seq{}),
                     at);
  };
  const Token t = c.peek();
  if (t == Token::none) return syntax();
  const std::size_t at = c.value_start();
  std::optional<std::string> e;
  if (t == Token::object) {
    const auto start = c.mark();
    if (!c.enter_object()) return syntax();
    std::string kind;
    bool found = false;
    std::size_t kind_at = at;
    bool first = true;
    std::string_view key;
    while (c.next_member(first, key)) {
      if (key != tag) {
        if (!c.skip_value()) return syntax();
        continue;
      }
      if (found) return c.located("repeated member `" + std::string(tag) + "`", c.member_start());
      found = true;
      const Token k = c.peek();
      if (k == Token::none) return syntax();
      kind_at = c.value_start();
      if (k != Token::string) return prefixed(c, name + "." + std::string(tag) + ": ", wrong_kind(c, "a string"));
      if (!c.read_string(kind)) return syntax();
    }
    if (c.failed()) return syntax();
    if (!found) return c.located(name + ": missing required member `" + std::string(tag) + "`", at);
    if (!emplace_kind(out, kind, Seq{})) return unknown(kind_at);
    c.reset(start);
    e = std::visit([&](auto& alt) { return read_record_from(c, alt); }, out);
  } else if (t == Token::array) {
    if (!c.enter_array()) return syntax();
    bool first = true;
    if (!c.next_element(first)) {
      if (c.failed()) return syntax();
      return c.located(name + ": array form has no elements", at);
    }
    const Token k = c.peek();
    if (k == Token::none) return syntax();
    const std::size_t kind_at = c.value_start();
    if (k != Token::string) return prefixed(c, name + ": array form: ", wrong_kind(c, "a kind name"));
    std::string kind;
    if (!c.read_string(kind)) return syntax();
    if (!emplace_kind(out, kind, Seq{})) return unknown(kind_at);
    e = std::visit(
        [&](auto& alt) -> std::optional<std::string> {
          using A = std::remove_cvref_t<decltype(alt)>;
          if (auto r = read_positional(c, alt, first, 1, at)) return r;
          return run_check<Record<A>>(alt, Record<A>::name);
        },
        out);
  } else {
    return prefixed(c, name + ": ", wrong_kind(c, "an object or an array"));
  }
  if (e) return e;
  return run_check<Tagged<T>>(out, name);
}

template <class C, class T>
std::optional<std::string> read_from(C& c, T& out) {
  if constexpr (HasCodec<T>) {
    if (c.peek() == Token::none) return syntax();
    Json tree;
    if (!c.capture(tree, true)) return syntax();
    return Codec<T>::read(tree, out);
  } else if constexpr (std::is_same_v<T, Json>) {
    if (c.peek() == Token::none) return syntax();
    if (!c.capture(out, false)) return syntax();
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, bool>) {
    const Token t = c.peek();
    if (t == Token::none) return syntax();
    if (t != Token::boolean) return wrong_kind(c, "a boolean");
    if (!c.read_bool(out)) return syntax();
    return std::nullopt;
  } else if constexpr (std::is_integral_v<T>) {
    return read_integer(c, out);
  } else if constexpr (std::is_floating_point_v<T>) {
    const Token t = c.peek();
    if (t == Token::none) return syntax();
    if (t != Token::number) return wrong_kind(c, "a number");
    double d = 0;
    if (!c.read_double(d)) return syntax();
    out = static_cast<T>(d);
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, std::string>) {
    const Token t = c.peek();
    if (t == Token::none) return syntax();
    if (t != Token::string) return wrong_kind(c, "a string");
    out.clear();
    if (!c.read_string(out)) return syntax();
    return std::nullopt;
  } else if constexpr (is_optional<T>::value) {
    const Token t = c.peek();
    if (t == Token::none) return syntax();
    if (t == Token::null) {
      c.read_null();
      out.reset();
      return std::nullopt;
    }
    typename T::value_type inner{};
    if (auto e = read_from(c, inner)) return e;
    out = std::move(inner);
    return std::nullopt;
  } else if constexpr (is_vector<T>::value) {
    const Token t = c.peek();
    if (t == Token::none) return syntax();
    if (t != Token::array) return wrong_kind(c, "an array");
    if (!c.enter_array()) return syntax();
    out.clear();
    bool first = true;
    std::size_t i = 0;
    while (c.next_element(first)) {
      typename T::value_type v{};
      if (auto e = read_from(c, v)) return prefixed(c, "element " + std::to_string(i) + ": ", std::move(e));
      out.push_back(std::move(v));
      ++i;
    }
    if (c.failed()) return syntax();
    return std::nullopt;
  } else if constexpr (is_map<T>::value || is_ordered_map<T>::value) {
    const Token t = c.peek();
    if (t == Token::none) return syntax();
    if (t != Token::object) return wrong_kind(c, "an object");
    if (!c.enter_object()) return syntax();
    std::unordered_map<std::string, std::size_t> index;
    if constexpr (is_map<T>::value) {
      out.clear();
    } else {
      out.entries.clear();
    }
    bool first = true;
    std::string_view key;
    std::size_t i = 0;
    while (c.next_member(first, key)) {
      std::string k(key);
      if constexpr (is_map<T>::value) {
        typename T::mapped_type v{};
        if (auto e = read_from(c, v)) return prefixed(c, "entry " + std::to_string(i) + ": ", std::move(e));
        out.insert_or_assign(std::move(k), std::move(v));
      } else {
        std::remove_cvref_t<decltype(out.entries[0].second)> v{};
        if (auto e = read_from(c, v)) return prefixed(c, "entry " + std::to_string(i) + ": ", std::move(e));
        auto [it, fresh] = index.try_emplace(k, out.entries.size());
        if (fresh) {
          out.entries.emplace_back(std::move(k), std::move(v));
        } else {
          out.entries[it->second].second = std::move(v);
        }
      }
      ++i;
    }
    if (c.failed()) return syntax();
    return std::nullopt;
  } else if constexpr (TaggedType<T>) {
    return read_tagged(c, out);
  } else if constexpr (RecordType<T>) {
    return read_record_from(c, out);
  } else {
    static_assert(sizeof(T) == 0, "no JSON reader for this type");
  }
}

}  // namespace detail

template <class T>
std::optional<std::string> read_value(const Json& j, T& out) {
  TreeCursor c(j);
  return detail::read_from(c, out);
}

template <RecordType R>
std::optional<std::string> read_record_into(const Json& j, R& out) {
  TreeCursor c(j);
  return detail::read_record_from(c, out);
}

template <RecordType R>
Result<R> read_record(const Json& j) {
  R out{};
  if (auto e = read_record_into(j, out)) return err(std::move(*e));
  return out;
}

template <class T>
Result<T> read_text(std::string_view text, const ReadOptions& options) {
  TextCursor c(text, options);
  T out{};
  auto e = detail::read_from(c, out);
  if (c.failed()) return err(c.syntax_error());
  if (e) return err(std::move(*e));
  if (!c.at_end()) return err(c.syntax_error());
  return out;
}

template <class T>
Result<T> read_text(std::string_view text, int max_depth) {
  return read_text<T>(text, ReadOptions{max_depth, false});
}

}  // namespace qm::json
