// The relay client's text rules: the region segment, the "not found" test and
// what a report keeps of a relay failure.
#include "commands/riot/relay_client.hpp"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <clocale>

namespace qm::riot {
namespace {

TEST(RelayClient, RegionSegmentIsUpperCasedThenEncoded) {
  struct Case {
    std::string region, upper, segment;
  };
  const Case cases[] = {
      {"euw1", "EUW1", "EUW1"},
      {"na1 ", "NA1 ", "NA1%20"},
      {"", "", ""},
      {"istanbul", "ISTANBUL", "ISTANBUL"},          // no dotted capital I, whatever the locale
      {"stra\xC3\x9F" "e", "STRASSE", "STRASSE"},      // ß -> SS: the full mapping, not one to one
      {"\xEF\xAC\x81", "FI", "FI"},                   // the ligature fi
      {"\xC3\xA9u", "\xC3\x89U", "%C3%89U"},
      {"\xE1\xBE\xB3", "\xCE\x91\xCE\x99", "%CE%91%CE%99"},  // alpha with ypogegrammeni -> two capitals
      {"a/b?c", "A/B?C", "A%2FB%3FC"},
      {"\xED\x95\x9C\xEA\xB5\xAD", "\xED\x95\x9C\xEA\xB5\xAD", "%ED%95%9C%EA%B5%AD"},  // no case
  };
  // A Turkish or Lithuanian locale must change nothing.
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("tr_TR", &status);
  std::setlocale(LC_ALL, "tr_TR.UTF-8");
  for (const auto& c : cases) {
    EXPECT_EQ(region_upper(c.region), c.upper) << c.region;
    EXPECT_EQ(region_segment(c.region), c.segment) << c.region;
  }
  std::setlocale(LC_ALL, "C");
}

TEST(RelayClient, NotFoundIsNineExactBytes) {
  struct Case {
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {"Player Blue Heron#EUW not found", true},
      {"Summoner not found on EUW1", true},
      {"not found", true},
      {"proxy error (500): user not found", true},
      {"Not Found", false},
      {"not  found", false},
      {"notfound", false},
      {"not foun", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(str_contains_not_found(c.text), c.found) << c.text;
}

TEST(RelayClient, SegmentsThatCannotStand) {
  for (const char* bad : {"", ".", ".."}) EXPECT_TRUE(segment_problem(bad)) << bad;
  for (const char* good : {"...", ".a", "a.", "%2E%2E", "EUW1", "NA1_1"}) EXPECT_FALSE(segment_problem(good)) << good;
}

TEST(RelayClient, ReportsKeepTheStatusNotTheBody) {
  struct Case {
    const char* error;
    const char* report;
  };
  const Case cases[] = {
      {"proxy error (500): user puuid-1 not found", "proxy error (500)"},
      {"proxy error (500): ", "proxy error (500)"},
      {"proxy upstream error (503): x): y", "proxy upstream error (503)"},
      {"proxy auth failed (check PROXY_API_KEY)", "proxy auth failed (check PROXY_API_KEY)"},
      {"decode: RiotAccount: missing required member `puuid`", "decode: RiotAccount: missing required member `puuid`"},
      {"Couldn't connect to server", "Couldn't connect to server"},
  };
  for (const auto& c : cases) EXPECT_EQ(relay_report_text(c.error), c.report) << c.error;
}

}  // namespace
}  // namespace qm::riot
