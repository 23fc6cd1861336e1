#pragma once
// Status codes as error texts show them.
#include <string>
#include <string_view>

namespace qm::net {

// The standard reason phrase ("Not Found"), or empty for a code without one.
std::string_view http_reason_phrase(long status);

// "404 Not Found", or "599 <unknown status code>".
std::string http_status_text(long status);

}  // namespace qm::net
