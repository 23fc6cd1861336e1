#pragma once
// Player identifiers out of report texts: Riot IDs, long ids (PUUIDs) and
// IPv4 addresses, replaced in that order. Everything the page's scrubber
// replaces is replaced here too; Riot IDs are also found where word
// characters include the letters, marks and numbers of every script, so
// "Jöhn Døe#X12", a name with a combining accent and Hangul tag lines are
// caught as well.
#include <string>
#include <string_view>

namespace qm {

std::string scrub_pii(std::string_view text);

}  // namespace qm
