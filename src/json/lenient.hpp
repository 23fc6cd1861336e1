#pragma once
// Reading untyped JSON leniently, as the League client's documents are read:
// a member that is missing, null or of another type counts as absent and only
// skips the step that needs it. Nothing here fails or keeps state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace qm::lenient {

// The member, or nullptr when `object` is not an object or lacks it.
const Json* member(const Json& object, std::string_view name);
// The member when it is an array, else nullptr.
const Json* array_member(const Json& object, std::string_view name);
// A number written without fraction or exponent that fits 64 signed bits.
std::optional<std::int64_t> integer(const Json* value);
// The low 32 bits as a two's-complement value.
inline std::int32_t narrow(std::int64_t v) { return static_cast<std::int32_t>(v); }
std::optional<std::int32_t> narrowed(const Json* value);
bool is_true(const Json* value);
std::optional<bool> boolean(const Json* value);
const std::string* text(const Json* value);

}  // namespace qm::lenient
