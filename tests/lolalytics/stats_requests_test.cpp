// Reading the two request records and the path-segment rule.
#include <gtest/gtest.h>

#include "commands/lolalytics_scraper/requests.hpp"

namespace qm {
namespace {

template <class R>
std::optional<std::string> decode(const char* text, R& out) {
  auto tree = json::parse(text);
  if (!tree) return "bad test input: " + tree.error();
  return json::read_value(*tree, out);
}

TEST(StatsRequests, OpponentBuildRequest) {
  struct Case {
    const char* json;
    const char* error;  // nullptr: decodes
  };
  const Case cases[] = {
      {R"({"slug":"ahri","opponent":"yasuo","tier":"gold","region":"euw","lane":"middle","opponentLane":"middle","patch":"15.12","extra":3})",
       nullptr},
      {R"({"patch":"","opponentLane":"","lane":"","region":"","tier":"","opponent":"zed","slug":"ahri"})", nullptr},
      {R"(["ahri","yasuo","gold","euw","middle","middle","15.12"])", nullptr},
      {R"({"slug":"ahri","opponent":"yasuo","tier":"gold","region":"euw","lane":"middle","opponentLane":"middle"})",
       "OpponentBuildRequest: missing required member `patch`"},
      {R"({"opponent":"yasuo","tier":"gold","region":"euw","lane":"middle","opponentLane":"middle"})",
       "OpponentBuildRequest: missing required member `slug`"},
      {R"({"slug":"ahri","opponent":"yasuo","tier":"gold","region":"euw","lane":"middle","opponentlane":"middle","patch":"1"})",
       "OpponentBuildRequest: missing required member `opponentLane`"},
      {R"({"slug":"ahri","opponent":null,"tier":"gold","region":"euw","lane":"middle","opponentLane":"middle","patch":"1"})",
       "OpponentBuildRequest.opponent: expected a string, found null"},
      {R"({"slug":"ahri","opponent":"yasuo","tier":7,"region":"euw","lane":"middle","opponentLane":"middle","patch":"1"})",
       "OpponentBuildRequest.tier: expected a string, found an integer"},
      // The array form holds all seven; the messages name the record as
      // "struct OpponentBuildRequest".
      {R"(["ahri","yasuo","gold","euw","middle","middle"])",
       "OpponentBuildRequest: array form has 6 elements, expected struct OpponentBuildRequest with 7 elements"},
      {"[]", "OpponentBuildRequest: array form has 0 elements, expected struct OpponentBuildRequest with 7 elements"},
      {R"(["ahri","yasuo","gold","euw","middle","middle","1","x"])",
       "OpponentBuildRequest: array form has 8 elements, expected struct OpponentBuildRequest with 7 elements"},
      {R"(["ahri","yasuo","gold","euw","middle",7,"1"])",
       "OpponentBuildRequest.opponentLane: expected a string, found an integer"},
      {R"("ahri")", "OpponentBuildRequest: expected struct OpponentBuildRequest, found a string"},
      {"null", "OpponentBuildRequest: expected struct OpponentBuildRequest, found null"},
      // The segment members: refused where the URL layer would fold them.
      {R"({"slug":"","opponent":"yasuo","tier":"","region":"","lane":"","opponentLane":"","patch":""})",
       "OpponentBuildRequest.slug: expected a path segment, found an empty text, \".\" or \"..\""},
      {R"({"slug":"ahri","opponent":"..","tier":"","region":"","lane":"","opponentLane":"","patch":""})",
       "OpponentBuildRequest.opponent: expected a path segment, found an empty text, \".\" or \"..\""},
      {R"({"slug":"...","opponent":".x","tier":"","region":"","lane":"","opponentLane":"","patch":""})", nullptr},
  };
  for (const auto& c : cases) {
    OpponentBuildRequest r;
    auto e = decode(c.json, r);
    if (c.error) {
      EXPECT_EQ(e.value_or("decoded"), c.error) << c.json;
    } else {
      EXPECT_EQ(e.value_or(""), "") << c.json;
    }
  }
  OpponentBuildRequest r;
  ASSERT_FALSE(decode(R"(["ahri","yasuo","gold","euw","top","jungle","15.12"])", r));
  EXPECT_EQ(r.opponent, "yasuo");
  EXPECT_EQ(r.lane, "top");
  EXPECT_EQ(r.opponentLane, "jungle");
  EXPECT_EQ(r.patch, "15.12");
}

TEST(StatsRequests, ChampionSynergyRequest) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"({"slug":"ahri","tier":"gold","region":"euw","lane":"middle","patch":"15.12"})", nullptr},
      {R"(["ahri","gold","euw","middle","15.12"])", nullptr},
      {R"(["ahri","gold","euw","middle"])",
       "ChampionSynergyRequest: array form has 4 elements, expected struct ChampionSynergyRequest with 5 elements"},
      {R"(["ahri","gold","euw","middle","15.12",""])",
       "ChampionSynergyRequest: array form has 6 elements, expected struct ChampionSynergyRequest with 5 elements"},
      {R"(["ahri","gold",null,"middle","15.12"])", "ChampionSynergyRequest.region: expected a string, found null"},
      {R"({"slug":".","tier":"gold","region":"euw","lane":"middle","patch":"15.12"})",
       "ChampionSynergyRequest.slug: expected a path segment, found an empty text, \".\" or \"..\""},
      {"true", "ChampionSynergyRequest: expected struct ChampionSynergyRequest, found a boolean"},
  };
  for (const auto& c : cases) {
    ChampionSynergyRequest r;
    auto e = decode(c.json, r);
    if (c.error) {
      EXPECT_EQ(e.value_or("decoded"), c.error) << c.json;
    } else {
      EXPECT_EQ(e.value_or(""), "") << c.json;
    }
  }
  ChampionSynergyRequest r;
  ASSERT_FALSE(decode(R"(["ahri","gold","euw","middle","15.12"])", r));
  EXPECT_EQ(r.slug, "ahri");
  EXPECT_EQ(r.tier, "gold");
  EXPECT_EQ(r.region, "euw");
  EXPECT_EQ(r.lane, "middle");
  EXPECT_EQ(r.patch, "15.12");
}

}  // namespace
}  // namespace qm
