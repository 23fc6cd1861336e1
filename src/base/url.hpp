#pragma once
#include <string>
#include <string_view>

namespace qm {

// Makes a text safe as one path segment or one query value: every byte but
// ASCII letters, digits and - . _ ~ becomes %XX (upper case).
std::string encode_url_component(std::string_view text);

}  // namespace qm
