#pragma once
// The program's console lines. One lock for standard output, so a diagnostic
// line from a background thread never splits a line of the stdio host.
#include <string_view>

namespace qm {

void console_out(std::string_view line);  // standard output, with a line feed
void console_err(std::string_view line);  // standard error, with a line feed

}  // namespace qm
