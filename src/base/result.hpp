#pragma once
// A value or an error text. Command bodies and every layer below them answer
// with this; the text is what the page shows, so it never carries a key or a URL.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace qm {

// What kind of failure an error is, for the code that decides by it (what to
// report, which text to answer instead). The text is for people: a decision
// never reads it.
enum class ErrorKind {
  other,
  not_connected,   // the peer the call needs is not there (no League client)
  not_found,       // the peer answered that the thing asked for does not exist
  malformed_json,  // the text is not JSON at all (as against JSON of another shape)
};

struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::other;
};

inline Error err(std::string message, ErrorKind kind = ErrorKind::other) { return Error{std::move(message), kind}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return std::get<1>(v_).message; }
  ErrorKind error_kind() const { return std::get<1>(v_).kind; }
  Error take_error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Error> v_;
};

struct Unit {
  bool operator==(const Unit&) const = default;
};
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace qm
