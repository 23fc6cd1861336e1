#pragma once
// The back end's answer texts that the page recognises or its bridge double
// answers with, from the table the page's messages module is checked against
// (tests/data/backend_texts.json). A test that produces one of these answers
// through the back end's code compares it with backend_text(key), so the
// page's copy and the program's answer cannot drift apart.
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"

namespace qm::test {

// The row's text; an unknown key fails the calling test and answers "".
// The text lives as long as the program.
const std::string& backend_text(std::string_view key);

// Every row of the table: key, the template's arguments (an array, maybe
// empty) and the text.
const Json& backend_text_rows();

}  // namespace qm::test
