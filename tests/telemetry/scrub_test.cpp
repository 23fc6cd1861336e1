#include "telemetry/scrub.hpp"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ScrubPii, ReplacesRiotIdsLongIdsAndAddresses) {
  const std::string puuid(78, 'a');
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Player 6#X123 not found", "<name>#<tag> not found"},
      // words before a Riot ID within reach of the "#" go with it
      {"lookup failed for Player6#X1", "<name>#<tag>"},
      {"J\xC3\xB6hn D\xC3\xB8" "e#X12 left", "<name>#<tag> left"},
      {"\xED\x94\x8C\xEB\xA0\x88\xEC\x9D\xB4\xEC\x96\xB4\xEC\x9D\xBC#\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4", "<name>#<tag>"},
      {"a#b", "a#b"},                        // tag too short
      {"x#ABCDEFGHI", "x#ABCDEFGHI"},        // tag too long
      {"issue #42 closed", "<name>#<tag> closed"},  // as greedy as the page's rule
      {"puuid " + puuid + " gone", "puuid <puuid> gone"},
      {std::string(59, 'b'), std::string(59, 'b')},
      {"from 127.0.0.1:2999", "from <ip>:2999"},
      {"999.999.999.999", "<ip>"},
      {"v1.2.3.4", "v1.2.3.4"},
      {"1.2.3.4567", "1.2.3.4567"},
      {"LCU GET /lol-summoner/v1/summoners \xE2\x86\x92 404 Not Found", "LCU GET /lol-summoner/v1/summoners \xE2\x86\x92 404 Not Found"},
      // A letter of another script beside an id is a boundary, as on the page.
      {"\xC3\xA9" + puuid, "\xC3\xA9<puuid>"},
      {puuid + "\xC3\xA9", "<puuid>\xC3\xA9"},
      {"\xC3\xBC" "10.1.2.3", "\xC3\xBC<ip>"},
      {"Name#ABCDEFGH\xC3\xA9", "<name>#<tag>\xC3\xA9"},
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
