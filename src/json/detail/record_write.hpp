#pragma once
// The writing rules of json/record.hpp: that header's declarations say what
// they do; it includes this file at its end, and nothing else should.
#include <charconv>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

namespace qm::json {

template <class T>
std::string to_json_text(const T& v) {
  std::string out;
  out.reserve(128);
  write_to(out, v);
  return out;
}

namespace detail {

template <RecordType R, class Emit>
void for_each_written_field(const R& r, Emit&& emit) {
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              const auto& m = r.*(f.member);
              if constexpr (is_optional<std::remove_cvref_t<decltype(m)>>::value) {
                if (!m && f.absent == WriteAbsent::omit) return;
              }
              emit(f.name, m);
            }(),
            ...);
      },
      Record<R>::fields);
}

}  // namespace detail

template <class T>
void write_to(std::string& out, const T& v) {
  if constexpr (detail::HasCodec<T>) {
    out += dump(Codec<T>::write(v));
  } else if constexpr (std::is_same_v<T, Json>) {
    out += dump(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  } else if constexpr (std::is_floating_point_v<T>) {
    out += dump(Json(v));
  } else if constexpr (std::is_same_v<T, std::string>) {
    append_json_string(out, v);
  } else if constexpr (detail::is_optional<T>::value) {
    if (v) {
      write_to(out, *v);
    } else {
      out += "null";
    }
  } else if constexpr (detail::is_vector<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& el : v) {
      if (!first) out += ',';
      first = false;
      write_to(out, el);
    }
    out += ']';
  } else if constexpr (detail::is_map<T>::value || detail::is_ordered_map<T>::value) {
    out += '{';
    bool first = true;
    auto member = [&](const std::string& k, const auto& el) {
      if (!first) out += ',';
      first = false;
      append_json_string(out, k);
      out += ':';
      write_to(out, el);
    };
    if constexpr (detail::is_map<T>::value) {
      for (const auto& [k, el] : v) member(k, el);
    } else {
      for (const auto& [k, el] : v.entries) member(k, el);
    }
    out += '}';
  } else if constexpr (detail::TaggedType<T>) {
    std::visit(
        [&](const auto& alt) {
          using A = std::remove_cvref_t<decltype(alt)>;
          out += '{';
          append_json_string(out, Tagged<T>::tag);
          out += ':';
          append_json_string(out, Record<A>::name);
          detail::for_each_written_field(alt, [&](std::string_view name, const auto& m) {
            out += ',';
            append_json_string(out, name);
            out += ':';
            write_to(out, m);
          });
          out += '}';
        },
        v);
  } else if constexpr (RecordType<T>) {
    out += '{';
    bool first = true;
    detail::for_each_written_field(v, [&](std::string_view name, const auto& m) {
      if (!first) out += ',';
      first = false;
      append_json_string(out, name);
      out += ':';
      write_to(out, m);
    });
    out += '}';
  } else {
    static_assert(sizeof(T) == 0, "no JSON writer for this type");
  }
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
  } else if constexpr (detail::TaggedType<T>) {
    return std::visit(
        [](const auto& alt) {
          using A = std::remove_cvref_t<decltype(alt)>;
          Json o = Json::object();
          o[std::string(Tagged<T>::tag)] = std::string(Record<A>::name);
          for (auto& [k, el] : write_record(alt).items()) o[k] = el;
          return o;
        },
        v);
  } else if constexpr (RecordType<T>) {
    return write_record(v);
  } else {
    static_assert(sizeof(T) == 0, "no JSON writer for this type");
  }
}

template <RecordType R>
Json write_record(const R& r) {
  Json o = Json::object();
  detail::for_each_written_field(r, [&](std::string_view name, const auto& m) {
    o[std::string(name)] = write_value(m);
  });
  return o;
}

}  // namespace qm::json
