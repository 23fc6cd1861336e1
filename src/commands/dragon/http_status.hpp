#pragma once
// A status code as error texts show it: "404 Not Found", or
// "599 <unknown status code>" for a code without a standard reason phrase.
#include <string>

namespace qm::dragon {

std::string http_status_text(long status);

}  // namespace qm::dragon
