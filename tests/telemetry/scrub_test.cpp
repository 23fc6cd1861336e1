#include "telemetry/scrub.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "json/json.hpp"

namespace qm {
namespace {

// The page's scrubber runs the same rows (web/src/analytics/scrub.test.ts): what
// one lets through, the other must not catch unless the row says so.
TEST(ScrubPii, AnswersEveryRowOfTheSharedTable) {
  std::ifstream in(std::string(QM_TEST_DATA) + "/scrub_cases.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto table = json::parse(text.str());
  ASSERT_TRUE(table) << "tests/data/scrub_cases.json does not parse";
  const Json& cases = table->at("cases");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const Json& expected = c.contains("native") ? c.at("native") : c.at("scrubbed");
    EXPECT_EQ(scrub_pii(c.at("text").get<std::string>()), expected.get<std::string>())
        << c.at("name").get<std::string>();
  }
}

// Texts a JSON file cannot hold.
TEST(ScrubPii, ReplacesBrokenUtf8) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      // Broken UTF-8 leaves as U+FFFD, one for each broken sequence: an
      // overlong "#" is no "#", and no surrogate reaches the report.
      {"x\xE2\x82 y", "x\xEF\xBF\xBD y"},
      {"Name\xC0\xA3TAG1", "Name\xEF\xBF\xBD\xEF\xBF\xBDTAG1"},
      {"a\xED\xA0\x80", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(scrub_pii(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qm
