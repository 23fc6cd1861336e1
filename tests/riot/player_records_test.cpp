// The player-data records as the relay and the League client send them and as
// the page receives them: what decodes, what fails (and that the message
// names the member, never the value), and the exact text written back.
#include "commands/riot/records.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace qm::riot {
namespace {

// Decodes `text` as T and writes it back; the error text on failure.
template <class T>
Result<std::string> round(std::string_view text) {
  auto v = read_reply<T>(text);
  if (!v) return std::move(v).take_error();
  return json::to_json_text(*v);
}

struct Case {
  const char* what;
  std::function<Result<std::string>(std::string_view)> decode;
  std::string input;
  // Written text on success; empty when the decode must fail.
  std::string output;
  // On failure: texts the message must hold.
  std::vector<std::string> names = {};
};

void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    auto r = c.decode(c.input);
    if (c.output.empty()) {
      ASSERT_FALSE(r) << c.what << ": decoded to " << *r;
      for (const auto& n : c.names) EXPECT_NE(r.error().find(n), std::string::npos) << c.what << ": " << r.error();
      // Values in the inputs are spelled "secret…": no message may quote one.
      EXPECT_EQ(r.error().find("secret"), std::string::npos) << c.what << ": " << r.error();
    } else {
      ASSERT_TRUE(r) << c.what << ": " << r.error();
      EXPECT_EQ(*r, c.output) << c.what;
    }
  }
}

const auto profile = round<SummonerProfile>;
const std::string P5 = R"("puuid":"p","gameName":"g","tagLine":"t","summonerLevel":30,"profileIconId":7)";

TEST(PlayerRecords, SummonerProfile) {
  const std::string out = "{" + P5 + "}";
  run({
      {"five among others, any order",
       profile,
       R"({"profileIconId":7,"accountId":9,"tagLine":"t","privacy":{"x":[1,{"y":null}]},"puuid":"p",)"
       R"("summonerLevel":30,"gameName":"g","nameChangeFlag":false})",
       out},
      {"white space around", profile, "\r\n {" + P5 + "}\n  \n", out},
      {"no tagLine", profile, R"({"puuid":"secret","gameName":"secret","summonerLevel":1,"profileIconId":2})", "",
       {"tagLine"}},
      {"first missing in table order", profile, R"({"puuid":"secret","summonerLevel":1,"profileIconId":2})", "",
       {"gameName"}},
      {"puuid twice, equal values", profile, "{" + P5 + R"(,"puuid":"p"})", "", {"puuid"}},
      {"level 0", profile, R"({"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":0,"profileIconId":7})",
       R"({"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":0,"profileIconId":7})"},
      {"level -1 written back",
       profile,
       R"({"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":-1,"profileIconId":-9223372036854775808})",
       R"({"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":-1,"profileIconId":-9223372036854775808})"},
      {"largest level", profile,
       R"({"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":9223372036854775807,"profileIconId":7})",
       R"({"puuid":"p","gameName":"g","tagLine":"t","summonerLevel":9223372036854775807,"profileIconId":7})"},
      {"level 30.0", profile, R"({"puuid":"secret","gameName":"g","tagLine":"t","summonerLevel":30.0,"profileIconId":7})",
       "", {"summonerLevel"}},
      {"level 3e1", profile, R"({"puuid":"secret","gameName":"g","tagLine":"t","summonerLevel":3e1,"profileIconId":7})",
       "", {"summonerLevel"}},
      {"level as text", profile,
       R"({"puuid":"secret","gameName":"g","tagLine":"t","summonerLevel":"30","profileIconId":7})", "",
       {"summonerLevel"}},
      {"level null", profile, R"({"puuid":"secret","gameName":"g","tagLine":"t","summonerLevel":null,"profileIconId":7})",
       "", {"summonerLevel"}},
      {"level 2^63", profile,
       R"({"puuid":"secret","gameName":"g","tagLine":"t","summonerLevel":9223372036854775808,"profileIconId":7})", "",
       {"summonerLevel"}},
      {"empty texts", profile, R"({"puuid":"","gameName":"","tagLine":"","summonerLevel":1,"profileIconId":2})",
       R"({"puuid":"","gameName":"","tagLine":"","summonerLevel":1,"profileIconId":2})"},
      {"null", profile, "null", "", {"struct SummonerProfile"}},
      {"a string", profile, R"("secret")", "", {"struct SummonerProfile"}},
      {"array of five", profile, R"(["p","g","t",30,7])", out},
      {"array of four", profile, R"(["secret","g","t",30])", "", {"struct SummonerProfile with 5 elements"}},
      {"array of six", profile, R"(["secret","g","t",30,7,8])", "", {"struct SummonerProfile with 5 elements"}},
      {"a second value after it", profile, "{" + P5 + "} {}", ""},
      {"escapes and UTF-8 written back",
       profile,
       R"({"puuid":"p","gameName":"Bl\"ue\\ \u00e9\u0001","tagLine":"テスト天","summonerLevel":1,"profileIconId":2})",
       "{\"puuid\":\"p\",\"gameName\":\"Bl\\\"ue\\\\ \xC3\xA9\\u0001\",\"tagLine\":\"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"
       "\xE5\xA4\xA9\",\"summonerLevel\":1,\"profileIconId\":2}"},
  });
}

TEST(PlayerRecords, AccountSummonerAndAlias) {
  const auto account = round<RiotAccount>;
  const auto summoner = round<SummonerResponse>;
  const auto found = round<FoundSummoner>;
  const auto alias = round<LcuAlias>;
  run({
      {"account with more members", account, R"({"tagLine":"t","gameName":"g","puuid":"p","x":1})",
       R"({"puuid":"p","gameName":"g","tagLine":"t"})"},
      {"account puuid null", account, R"({"puuid":null,"gameName":"secret","tagLine":"t"})", "", {"puuid"}},
      {"account array of two", account, R"(["secret","g"])", "", {"struct RiotAccount with 3 elements"}},
      {"account as a number", account, "5", "", {"struct RiotAccount"}},
      {"summoner -1", summoner, R"({"summonerLevel":-1,"profileIconId":2,"puuid":"p"})",
       R"({"summonerLevel":-1,"profileIconId":2})"},
      {"summoner 30.0", summoner, R"({"summonerLevel":30.0,"profileIconId":2})", "", {"summonerLevel"}},
      {"summoner 3e1", summoner, R"({"summonerLevel":3e1,"profileIconId":2})", "", {"summonerLevel"}},
      {"summoner digits as text", summoner, R"({"summonerLevel":"30","profileIconId":2})", "", {"summonerLevel"}},
      {"summoner array of one", summoner, "[30]", "", {"struct SummonerResponse with 2 elements"}},
      {"found, region last", found,
       R"({"region":"EUW1","puuid":"p","gameName":"g","tagLine":"t","summonerLevel":30,"profileIconId":7})",
       "{" + P5 + R"(,"region":"EUW1"})"},
      {"found without region", found, "{" + P5 + "}", "", {"region"}},
      {"found array of five", found, R"(["p","g","t",30,7])", "", {"struct FoundSummoner with 6 elements"}},
      {"alias lookup", alias, R"({"puuid":"p","alias":{"tagLine":"t","gameName":"g","x":[]},"other":1})",
       R"({"alias":{"gameName":"g","tagLine":"t"},"puuid":"p"})"},
      {"alias lookup, positional", alias, R"([["g","t"],"p"])",
       R"({"alias":{"gameName":"g","tagLine":"t"},"puuid":"p"})"},
      {"alias is a string", alias, R"({"alias":"secret","puuid":"p"})", "", {"struct Alias"}},
      {"alias without tagLine", alias, R"({"alias":{"gameName":"secret"},"puuid":"p"})", "", {"tagLine"}},
      {"alias lookup without puuid", alias, R"({"alias":{"gameName":"secret","tagLine":"t"}})", "", {"puuid"}},
      {"alias of one element", alias, R"({"alias":["secret"],"puuid":"p"})", "", {"struct Alias with 2 elements"}},
      {"alias lookup of one element", alias, R"([["g","t"]])", "", {"struct LcuAlias with 2 elements"}},
  });
}

const std::string E8 =
    R"("queueType":"RANKED_SOLO_5x5","tier":"GOLD","rank":"II","leaguePoints":75,"wins":1,"losses":2,)"
    R"("inactive":false,"hotStreak":true)";

TEST(PlayerRecords, RankedEntries) {
  const auto entries = round<std::vector<RankedEntry>>;
  const auto entry = [](const std::string& lp) {
    return R"({"queueType":"RANKED_SOLO_5x5","tier":"GOLD","rank":"II","leaguePoints":)" + lp +
           R"(,"wins":1,"losses":2,"inactive":false,"hotStreak":true})";
  };
  run({
      {"more members, any order", entries,
       R"([{"hotStreak":true,"leagueId":"x","inactive":false,"losses":2,"wins":1,"leaguePoints":75,"rank":"II",)"
       R"("summonerId":"s","tier":"GOLD","queueType":"RANKED_SOLO_5x5","miniSeries":{"target":3}}])",
       "[{" + E8 + "}]"},
      {"empty", entries, "[]", "[]"},
      {"white space after it", entries, "[]\r\n  ", "[]"},
      {"two arrays", entries, "[][]", ""},
      {"no tier", entries, R"([{"queueType":"secret","rank":"II","leaguePoints":75,"wins":1,"losses":2,)"
                           R"("inactive":false,"hotStreak":true}])",
       "", {"tier"}},
      {"one of two lacks a member", entries,
       "[{" + E8 + R"(},{"queueType":"secret","tier":"GOLD","rank":"II","leaguePoints":1,"wins":1,"losses":2,"inactive":false}])",
       "", {"hotStreak"}},
      {"points -3", entries, "[" + entry("-3") + "]", "[" + entry("-3") + "]"},
      {"points 75.0", entries, "[" + entry("75.0") + "]", "", {"leaguePoints"}},
      {"points as text", entries, "[" + entry("\"75\"") + "]", "", {"leaguePoints"}},
      {"points null", entries, "[" + entry("null") + "]", "", {"leaguePoints"}},
      {"flag as a number", entries,
       R"([{"queueType":"q","tier":"t","rank":"r","leaguePoints":1,"wins":1,"losses":2,"inactive":0,"hotStreak":true}])",
       "", {"inactive"}},
      {"array of eight", entries, R"([["RANKED_SOLO_5x5","GOLD","II",75,1,2,false,true]])", "[{" + E8 + "}]"},
      {"array of seven", entries, R"([["secret","GOLD","II",75,1,2,false]])", "",
       {"struct RankedEntry with 8 elements"}},
      {"not an array", entries, "{" + E8 + "}", ""},
  });
}

// The eight required members of a participant, and its written form with
// every default filled in.
const std::string R8 =
    R"("puuid":"p","championId":103,"championName":"Ahri","teamId":100,"win":true,"kills":5,"deaths":2,"assists":9)";
const std::string R8_OUT =
    R"({"puuid":"p","summonerName":"","riotIdGameName":"","riotIdTagline":"","championId":103,)"
    R"("championName":"Ahri","teamPosition":"","individualPosition":"","gameEndedInEarlySurrender":false,)"
    R"("champLevel":0,"teamId":100,"win":true,"kills":5,"deaths":2,"assists":9,"totalMinionsKilled":0,)"
    R"("neutralMinionsKilled":0,"item0":0,"item1":0,"item2":0,"item3":0,"item4":0,"item5":0,"item6":0,)"
    R"("summoner1Id":0,"summoner2Id":0,"roleBoundItem":0,"perks":{"styles":[]},"visionScore":0,)"
    R"("totalDamageDealtToChampions":0,"goldEarned":0})";

std::string with(const std::string& replace, const std::string& by, std::string text = R8_OUT) {
  auto at = text.find(replace);
  EXPECT_NE(at, std::string::npos) << replace;
  return text.replace(at, replace.size(), by);
}

TEST(PlayerRecords, MatchParticipant) {
  const auto part = round<MatchParticipant>;
  const std::string p15 = R"(["p","","","",103,"Ahri","","",false,0,100,true,5,2,9)";
  std::string p31 = p15 + R"(,1,2,3,4,5,6,7,8,9,10,11,12,[[["d",8100,[[8112]]]]],13,14,15])";
  run({
      {"only the required members", part, "{" + R8 + "}", R8_OUT},
      {"no win", part, R"({"puuid":"secret","championId":1,"championName":"A","teamId":100,"kills":1,"deaths":1,"assists":1})",
       "", {"win"}},
      {"no teamId nor win", part, R"({"puuid":"secret","championId":1,"championName":"A","kills":1,"deaths":1,"assists":1})",
       "", {"teamId"}},
      {"no puuid nor kills", part, R"({"championId":1,"championName":"secret","teamId":100,"win":true,"deaths":1,"assists":1})",
       "", {"puuid"}},
      {"summonerName null", part, "{" + R8 + R"(,"summonerName":null})", "", {"summonerName"}},
      {"perks null", part, "{" + R8 + R"(,"perks":null})", "", {"perks"}},
      {"tag line spelled with a capital L is another member", part, "{" + R8 + R"(,"riotIdTagLine":"X1"})", R8_OUT},
      {"perks {} lacks styles", part, "{" + R8 + R"(,"perks":{}})", "", {"styles"}},
      {"a selection with more members", part,
       "{" + R8 + R"(,"perks":{"statPerks":{"flex":5008},"styles":[{"description":"primaryStyle","selections":)"
                  R"([{"perk":8112,"var1":1,"var2":2,"var3":3}],"style":8100}]}})",
       with(R"("perks":{"styles":[]})",
            R"("perks":{"styles":[{"description":"primaryStyle","style":8100,"selections":[{"perk":8112}]}]})")},
      {"kills twice, equal values", part, "{" + R8 + R"(,"kills":5})", "", {"kills"}},
      {"a defaulted member twice", part, "{" + R8 + R"(,"item0":1,"item0":1})", "", {"item0"}},
      {"an unknown member twice", part, "{" + R8 + R"(,"challenges":{"a":1.5},"challenges":{"a":2.5}})", R8_OUT},
      {"championId 12.0", part, R"({"puuid":"secret","championId":12.0,"championName":"A","teamId":100,"win":true,"kills":1,"deaths":1,"assists":1})",
       "", {"championId"}},
      {"championId as text", part, R"({"puuid":"secret","championId":"12","championName":"A","teamId":100,"win":true,"kills":1,"deaths":1,"assists":1})",
       "", {"championId"}},
      {"championId 2^63", part, R"({"puuid":"secret","championId":9223372036854775808,"championName":"A","teamId":100,"win":true,"kills":1,"deaths":1,"assists":1})",
       "", {"championId"}},
      {"championId -1", part, "{" + with("103", "-1", R8) + "}", with("103", "-1")},
      {"array of the first 15", part, p15 + "]", R8_OUT},
      {"array of 14", part, R"(["secret","","","",103,"Ahri","","",false,0,100,true,5,2])", "",
       {"struct MatchParticipant with 31 elements"}},
      {"array of 31", part, p31,
       R"({"puuid":"p","summonerName":"","riotIdGameName":"","riotIdTagline":"","championId":103,)"
       R"("championName":"Ahri","teamPosition":"","individualPosition":"","gameEndedInEarlySurrender":false,)"
       R"("champLevel":0,"teamId":100,"win":true,"kills":5,"deaths":2,"assists":9,"totalMinionsKilled":1,)"
       R"("neutralMinionsKilled":2,"item0":3,"item1":4,"item2":5,"item3":6,"item4":7,"item5":8,"item6":9,)"
       R"("summoner1Id":10,"summoner2Id":11,"roleBoundItem":12,)"
       R"("perks":{"styles":[{"description":"d","style":8100,"selections":[{"perk":8112}]}]},"visionScore":13,)"
       R"("totalDamageDealtToChampions":14,"goldEarned":15})"},
      {"array of 32", part, p31.substr(0, p31.size() - 1) + ",16]", "", {"struct MatchParticipant with 31 elements"}},
      {"perks of two elements", part, "{" + R8 + R"(,"perks":[[],[]]})", "", {"struct Perks with 1 element"}},
      {"style of two elements", part, "{" + R8 + R"(,"perks":{"styles":[["secret",1]]}})", "",
       {"struct PerkStyle with 3 elements"}},
      {"selection of no elements", part, "{" + R8 + R"(,"perks":{"styles":[["d",1,[[]]]]}})", "",
       {"struct PerkSelection with 1 element"}},
      {"a selection that is a number", part, "{" + R8 + R"(,"perks":{"styles":[["d",1,[5]]]}})", "",
       {"struct PerkSelection"}},
  });
}

std::string info(const std::string& end, const std::string& participants = "[]") {
  return R"({"gameDuration":1111,"gameMode":"CLASSIC","gameType":"MATCHED_GAME","queueId":420,)"
         R"("gameCreation":1750000000000,)" +
         end + R"("participants":)" + participants + "}";
}

TEST(PlayerRecords, MatchInfoAndEnvelope) {
  const auto mi = round<MatchInfo>;
  const auto match = round<MatchDto>;
  const auto matches = round<std::vector<MatchDto>>;
  const std::string written_null = info(R"("gameEndTimestamp":null,)");
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += (i ? "," : "") + ("{" + R8 + "}");
  std::string ten_out;
  for (int i = 0; i < 10; ++i) ten_out += (i ? "," : "") + R8_OUT;
  std::string bad_ten = ten;
  bad_ten.replace(bad_ten.rfind(R"("win":true)"), 10, R"("win":"secret")");
  const std::string meta = R"({"matchId":"EUW1_1","participants":["p"],"dataVersion":"2"})";
  const std::string meta_out = R"({"matchId":"EUW1_1","participants":["p"]})";
  run({
      {"no end time", mi, info(""), written_null},
      {"end time null", mi, info(R"("gameEndTimestamp":null,)"), written_null},
      {"end time 0", mi, info(R"("gameEndTimestamp":0,)"), info(R"("gameEndTimestamp":0,)")},
      {"end time twice, both null", mi, info(R"("gameEndTimestamp":null,"gameEndTimestamp":null,)"), "",
       {"gameEndTimestamp"}},
      {"end time 1.5e12", mi, info(R"("gameEndTimestamp":1.5e12,)"), "", {"gameEndTimestamp"}},
      {"no participants", mi, R"({"gameDuration":1,"gameMode":"secret","gameType":"t","queueId":1,"gameCreation":1})",
       "", {"participants"}},
      {"array of seven, null end", mi, R"([1111,"CLASSIC","MATCHED_GAME",420,1750000000000,null,[]])", written_null},
      {"array of six", mi, R"([1111,"secret","MATCHED_GAME",420,1750000000000,null])", "",
       {"struct MatchInfo with 7 elements"}},
      {"one bad participant of ten", mi, info("", "[" + bad_ten + "]"), "", {"win"}},
      {"info before metadata", match, R"({"info":)" + info("") + R"(,"metadata":)" + meta + "}",
       R"({"metadata":)" + meta_out + R"(,"info":)" + written_null + "}"},
      {"no metadata participants", match,
       R"({"metadata":{"matchId":"m","participants":[]},"info":)" + info("") + "}",
       R"({"metadata":{"matchId":"m","participants":[]},"info":)" + written_null + "}"},
      {"metadata twice", match, R"({"metadata":)" + meta + R"(,"info":)" + info("") + R"(,"metadata":)" + meta + "}",
       "", {"metadata"}},
      {"metadata participant not a text", match,
       R"({"metadata":{"matchId":"m","participants":["secret",7]},"info":)" + info("") + "}", "", {"participants"}},
      {"match of one element", match, "[" + meta + "]", "", {"struct MatchDto with 2 elements"}},
      {"metadata as a string", match, R"({"metadata":"secret","info":)" + info("") + "}", "",
       {"struct MatchMetadata"}},
      {"a bad match fails the list", matches,
       "[" + std::string(R"({"metadata":)") + meta + R"(,"info":)" + info("") + R"(},{"metadata":)" + meta +
           R"(,"info":)" + info("", "[" + bad_ten + "]") + "}]",
       "", {"win"}},
      {"two matches, the second positional", matches,
       "[" + std::string(R"({"metadata":)") + meta + R"(,"info":)" + info("") + R"(},[)" + meta + "," +
           info("", "[" + ten + "]") + "]]",
       "[" + std::string(R"({"metadata":)") + meta_out + R"(,"info":)" + written_null + R"(},{"metadata":)" +
           meta_out + R"(,"info":)" + info(R"("gameEndTimestamp":null,)", "[" + ten_out + "]") + "}]"},
  });
}

TEST(PlayerRecords, SkippedMembersAreBoundedInDepth) {
  std::string deep = "{" + P5 + R"(,"x":)" + std::string(500, '[') + std::string(500, ']') + "}";
  auto r = read_reply<SummonerProfile>(deep);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("deeper"), std::string::npos) << r.error();
}

TEST(PlayerRecords, FieldLookupByName) {
  EXPECT_EQ(match_info_field("gameDuration"), 0u);
  EXPECT_EQ(match_info_field("participants"), 6u);
  EXPECT_EQ(match_participant_field("puuid"), 0u);
  EXPECT_EQ(match_participant_field("riotIdTagline"), 3u);
  EXPECT_EQ(match_participant_field("goldEarned"), 30u);
  for (const char* name : {"riotIdTagLine", "Puuid", "", "gameEndTimestamp "}) {
    EXPECT_FALSE(match_participant_field(name)) << name;
    EXPECT_FALSE(match_info_field(name)) << name;
  }
}

std::string real(const std::string& name) {
  std::ifstream in(std::string(QM_REAL_DATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Decoding what was written gives the same records, and writing them again
// the same bytes.
template <class T>
void round_trips(const std::string& name, const std::function<void(const T&)>& check) {
  SCOPED_TRACE(name);
  std::string text = real(name);
  ASSERT_FALSE(text.empty());
  auto first = read_reply<T>(text);
  ASSERT_TRUE(first) << first.error();
  check(*first);
  std::string written = json::to_json_text(*first);
  auto second = read_reply<T>(written);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(json::to_json_text(*second), written);
}

TEST(PlayerRecords, RealSamplesDecodeAndRoundTrip) {
  round_trips<RiotAccount>("riot-account-v1_account_NA1_2021.json", [](const RiotAccount& a) {
    EXPECT_EQ(a.gameName, "Player 6");
    EXPECT_EQ(a.tagLine, "X03");
    EXPECT_EQ(a.puuid.size(), 78u);
  });
  round_trips<std::vector<RankedEntry>>("riot-league-v4_entries-by-summoner_NA1_2021.json",
                                        [](const std::vector<RankedEntry>& e) {
                                          ASSERT_EQ(e.size(), 2u);
                                          EXPECT_EQ(e[1].queueType, "RANKED_FLEX_SR");
                                          EXPECT_EQ(e[1].leaguePoints, 59);
                                          EXPECT_TRUE(e[1].hotStreak);
                                        });
  round_trips<std::vector<std::string>>("riot-match-v5_ids-by-puuid_NA1_2021.json",
                                        [](const std::vector<std::string>& ids) {
                                          ASSERT_EQ(ids.size(), 20u);
                                          EXPECT_EQ(ids[0], "NA1_3891319810");
                                        });
  struct Match {
    const char* file;
    std::size_t participants;
    std::optional<std::int64_t> end;
    std::int64_t queue;
  };
  const Match matches[] = {
      {"riot-match-v5_NA1_3891319810_clash-700_11.9_duration-in-ms.json", 10, std::nullopt, 700},
      {"riot-match-v5_JP1_517549376_ranked-solo-420_15.12.json", 10, 1750789628695, 420},
      {"riot-match-v5_JP1_518347273_aram-450_15.13.json", 10, 1751261051191, 450},
      {"riot-match-v5_KR_8322458588_arena-1750_16.15.json", 18, 1785567857678, 1750},
      {"riot-match-v5_EUW1_6834713231_abort-unexpected-empty.json", 0, 1709066369858, 0},
  };
  for (const auto& m : matches) {
    round_trips<MatchDto>(m.file, [&](const MatchDto& d) {
      EXPECT_EQ(d.info.participants.size(), m.participants);
      EXPECT_EQ(d.info.queueId, m.queue);
      EXPECT_EQ(d.info.gameEndTimestamp, m.end);
    });
  }
  // The written participant holds exactly the 31 members, in table order.
  auto d = read_reply<MatchDto>(real(matches[1].file));
  ASSERT_TRUE(d);
  auto tree = json::parse(json::to_json_text(d->info.participants.at(0)));
  ASSERT_TRUE(tree);
  std::vector<std::string> names;
  for (const auto& [k, v] : tree->items()) names.push_back(k);
  ASSERT_EQ(names.size(), 31u);
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(match_participant_field(names[i]), i) << names[i];
}

}  // namespace
}  // namespace qm::riot
