#pragma once
// The player-data records: what the Riot-API relay and the League client
// answer about accounts, summoners, ranked standings and matches, and what
// the page receives. One shape on both sides: the same members under the same
// names; members a record does not hold are dropped on the way in, and every
// field is written, in declared order.
//
// Members carry their JSON names so that the tables below read like the
// documents they describe.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/record.hpp"

namespace qm::riot {

// ---- accounts and summoners ----

struct RiotAccount {
  std::string puuid;
  std::string gameName;
  std::string tagLine;
  bool operator==(const RiotAccount&) const = default;
};

// Read only: its two numbers go into a SummonerProfile.
struct SummonerResponse {
  std::int64_t summonerLevel = 0;
  std::int64_t profileIconId = 0;
  bool operator==(const SummonerResponse&) const = default;
};

struct FoundSummoner {
  std::string puuid;
  std::string gameName;
  std::string tagLine;
  std::int64_t summonerLevel = 0;
  std::int64_t profileIconId = 0;
  std::string region;  // where the relay found the player, as it spells it
  bool operator==(const FoundSummoner&) const = default;
};

struct SummonerProfile {
  std::string puuid;
  std::string gameName;
  std::string tagLine;
  std::int64_t summonerLevel = 0;
  std::int64_t profileIconId = 0;
  bool operator==(const SummonerProfile&) const = default;
};

struct Alias {
  std::string gameName;
  std::string tagLine;
  bool operator==(const Alias&) const = default;
};

// The League client's answer to the alias lookup by Riot ID.
struct LcuAlias {
  Alias alias;
  std::string puuid;
  bool operator==(const LcuAlias&) const = default;
};

// ---- ranked standings and matches ----

struct RankedEntry {
  std::string queueType;
  std::string tier;
  std::string rank;
  std::int64_t leaguePoints = 0;
  std::int64_t wins = 0;
  std::int64_t losses = 0;
  bool inactive = false;
  bool hotStreak = false;
  bool operator==(const RankedEntry&) const = default;
};

struct PerkSelection {
  std::int64_t perk = 0;
  bool operator==(const PerkSelection&) const = default;
};

struct PerkStyle {
  std::string description;
  std::int64_t style = 0;
  std::vector<PerkSelection> selections;
  bool operator==(const PerkStyle&) const = default;
};

struct Perks {
  std::vector<PerkStyle> styles;
  bool operator==(const Perks&) const = default;
};

struct MatchParticipant {
  std::string puuid;
  std::string summonerName;
  std::string riotIdGameName;
  std::string riotIdTagline;  // lower-case "l", as the relay names it
  std::int64_t championId = 0;
  std::string championName;
  std::string teamPosition;
  std::string individualPosition;
  bool gameEndedInEarlySurrender = false;
  std::int64_t champLevel = 0;
  std::int64_t teamId = 0;
  bool win = false;
  std::int64_t kills = 0;
  std::int64_t deaths = 0;
  std::int64_t assists = 0;
  std::int64_t totalMinionsKilled = 0;
  std::int64_t neutralMinionsKilled = 0;
  std::int64_t item0 = 0;
  std::int64_t item1 = 0;
  std::int64_t item2 = 0;
  std::int64_t item3 = 0;
  std::int64_t item4 = 0;
  std::int64_t item5 = 0;
  std::int64_t item6 = 0;
  std::int64_t summoner1Id = 0;
  std::int64_t summoner2Id = 0;
  std::int64_t roleBoundItem = 0;
  Perks perks;
  std::int64_t visionScore = 0;
  std::int64_t totalDamageDealtToChampions = 0;
  std::int64_t goldEarned = 0;
  bool operator==(const MatchParticipant&) const = default;
};

struct MatchInfo {
  std::int64_t gameDuration = 0;
  std::string gameMode;
  std::string gameType;
  std::int64_t queueId = 0;
  std::int64_t gameCreation = 0;
  std::optional<std::int64_t> gameEndTimestamp;  // written as null when absent
  std::vector<MatchParticipant> participants;
  bool operator==(const MatchInfo&) const = default;
};

struct MatchMetadata {
  std::string matchId;
  std::vector<std::string> participants;
  bool operator==(const MatchMetadata&) const = default;
};

struct MatchDto {
  MatchMetadata metadata;
  MatchInfo info;
  bool operator==(const MatchDto&) const = default;
};

// ---- reading: one whole reply; only white space may surround the value.
// The error is the reader's message, which names the record, the member and
// the kind of problem and never quotes the input.

template <class T>
Result<T> read_reply(std::string_view text) {
  return json::read_text<T>(text);
}

inline Result<SummonerProfile> deserialize_summoner_profile(std::string_view text) {
  return read_reply<SummonerProfile>(text);
}
inline Result<LcuAlias> deserialize_lcu_alias(std::string_view text) { return read_reply<LcuAlias>(text); }
inline Result<Alias> deserialize_alias(std::string_view text) { return read_reply<Alias>(text); }
inline Result<RankedEntry> deserialize_ranked_entry(std::string_view text) { return read_reply<RankedEntry>(text); }
inline Result<std::vector<RankedEntry>> deserialize_ranked_entry_list(std::string_view text) {
  return read_reply<std::vector<RankedEntry>>(text);
}
inline Result<MatchDto> deserialize_match_dto(std::string_view text) { return read_reply<MatchDto>(text); }
inline Result<std::vector<MatchDto>> deserialize_match_dto_list(std::string_view text) {
  return read_reply<std::vector<MatchDto>>(text);
}
inline Result<MatchMetadata> deserialize_match_metadata(std::string_view text) {
  return read_reply<MatchMetadata>(text);
}
inline Result<MatchInfo> deserialize_match_info(std::string_view text) { return read_reply<MatchInfo>(text); }
inline Result<MatchParticipant> deserialize_match_participant(std::string_view text) {
  return read_reply<MatchParticipant>(text);
}
inline Result<std::vector<MatchParticipant>> deserialize_match_participant_list(std::string_view text) {
  return read_reply<std::vector<MatchParticipant>>(text);
}
inline Result<Perks> deserialize_perks(std::string_view text) { return read_reply<Perks>(text); }
inline Result<PerkStyle> deserialize_perk_style(std::string_view text) { return read_reply<PerkStyle>(text); }
inline Result<std::vector<PerkStyle>> deserialize_perk_style_list(std::string_view text) {
  return read_reply<std::vector<PerkStyle>>(text);
}
inline Result<PerkSelection> deserialize_perk_selection(std::string_view text) {
  return read_reply<PerkSelection>(text);
}
inline Result<std::vector<PerkSelection>> deserialize_perk_selection_list(std::string_view text) {
  return read_reply<std::vector<PerkSelection>>(text);
}

// The field number (0-based, in table order) that a member name denotes.
std::optional<std::size_t> match_info_field(std::string_view name);
std::optional<std::size_t> match_participant_field(std::string_view name);

}  // namespace qm::riot

namespace qm::json {

template <>
struct Record<riot::RiotAccount> {
  using T = riot::RiotAccount;
  static constexpr std::string_view name = "RiotAccount";
  static constexpr std::string_view expected = "struct RiotAccount";
  static constexpr std::string_view length_expected = "struct RiotAccount with 3 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("puuid", &T::puuid), required("gameName", &T::gameName),
                      required("tagLine", &T::tagLine));
};

template <>
struct Record<riot::SummonerResponse> {
  using T = riot::SummonerResponse;
  static constexpr std::string_view name = "SummonerResponse";
  static constexpr std::string_view expected = "struct SummonerResponse";
  static constexpr std::string_view length_expected = "struct SummonerResponse with 2 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("summonerLevel", &T::summonerLevel), required("profileIconId", &T::profileIconId));
};

template <>
struct Record<riot::FoundSummoner> {
  using T = riot::FoundSummoner;
  static constexpr std::string_view name = "FoundSummoner";
  static constexpr std::string_view expected = "struct FoundSummoner";
  static constexpr std::string_view length_expected = "struct FoundSummoner with 6 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("puuid", &T::puuid), required("gameName", &T::gameName),
                      required("tagLine", &T::tagLine), required("summonerLevel", &T::summonerLevel),
                      required("profileIconId", &T::profileIconId), required("region", &T::region));
};

template <>
struct Record<riot::SummonerProfile> {
  using T = riot::SummonerProfile;
  static constexpr std::string_view name = "SummonerProfile";
  static constexpr std::string_view expected = "struct SummonerProfile";
  static constexpr std::string_view length_expected = "struct SummonerProfile with 5 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("puuid", &T::puuid), required("gameName", &T::gameName),
                      required("tagLine", &T::tagLine), required("summonerLevel", &T::summonerLevel),
                      required("profileIconId", &T::profileIconId));
};

template <>
struct Record<riot::Alias> {
  using T = riot::Alias;
  static constexpr std::string_view name = "Alias";
  static constexpr std::string_view expected = "struct Alias";
  static constexpr std::string_view length_expected = "struct Alias with 2 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("gameName", &T::gameName), required("tagLine", &T::tagLine));
};

template <>
struct Record<riot::LcuAlias> {
  using T = riot::LcuAlias;
  static constexpr std::string_view name = "LcuAlias";
  static constexpr std::string_view expected = "struct LcuAlias";
  static constexpr std::string_view length_expected = "struct LcuAlias with 2 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("alias", &T::alias), required("puuid", &T::puuid));
};

template <>
struct Record<riot::RankedEntry> {
  using T = riot::RankedEntry;
  static constexpr std::string_view name = "RankedEntry";
  static constexpr std::string_view expected = "struct RankedEntry";
  static constexpr std::string_view length_expected = "struct RankedEntry with 8 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(
      required("queueType", &T::queueType), required("tier", &T::tier), required("rank", &T::rank),
      required("leaguePoints", &T::leaguePoints), required("wins", &T::wins), required("losses", &T::losses),
      required("inactive", &T::inactive), required("hotStreak", &T::hotStreak));
};

template <>
struct Record<riot::PerkSelection> {
  using T = riot::PerkSelection;
  static constexpr std::string_view name = "PerkSelection";
  static constexpr std::string_view expected = "struct PerkSelection";
  static constexpr std::string_view length_expected = "struct PerkSelection with 1 element";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("perk", &T::perk));
};

template <>
struct Record<riot::PerkStyle> {
  using T = riot::PerkStyle;
  static constexpr std::string_view name = "PerkStyle";
  static constexpr std::string_view expected = "struct PerkStyle";
  static constexpr std::string_view length_expected = "struct PerkStyle with 3 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("description", &T::description),
                                                 required("style", &T::style), required("selections", &T::selections));
};

template <>
struct Record<riot::Perks> {
  using T = riot::Perks;
  static constexpr std::string_view name = "Perks";
  static constexpr std::string_view expected = "struct Perks";
  static constexpr std::string_view length_expected = "struct Perks with 1 element";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("styles", &T::styles));
};

// Eight members are required; the other 23 take their default only when the
// member is absent (null is the wrong kind, not "absent"). The array form may
// stop after `assists`, the last required field.
template <>
struct Record<riot::MatchParticipant> {
  using T = riot::MatchParticipant;
  static constexpr std::string_view name = "MatchParticipant";
  static constexpr std::string_view expected = "struct MatchParticipant";
  static constexpr std::string_view length_expected = "struct MatchParticipant with 31 elements";
  static constexpr std::size_t min_array = 15;
  static constexpr auto fields = std::make_tuple(
      required("puuid", &T::puuid), defaulted_if_absent("summonerName", &T::summonerName),
      defaulted_if_absent("riotIdGameName", &T::riotIdGameName), defaulted_if_absent("riotIdTagline", &T::riotIdTagline),
      required("championId", &T::championId), required("championName", &T::championName),
      defaulted_if_absent("teamPosition", &T::teamPosition), defaulted_if_absent("individualPosition", &T::individualPosition),
      defaulted_if_absent("gameEndedInEarlySurrender", &T::gameEndedInEarlySurrender),
      defaulted_if_absent("champLevel", &T::champLevel), required("teamId", &T::teamId), required("win", &T::win),
      required("kills", &T::kills), required("deaths", &T::deaths), required("assists", &T::assists),
      defaulted_if_absent("totalMinionsKilled", &T::totalMinionsKilled),
      defaulted_if_absent("neutralMinionsKilled", &T::neutralMinionsKilled), defaulted_if_absent("item0", &T::item0),
      defaulted_if_absent("item1", &T::item1), defaulted_if_absent("item2", &T::item2), defaulted_if_absent("item3", &T::item3),
      defaulted_if_absent("item4", &T::item4), defaulted_if_absent("item5", &T::item5), defaulted_if_absent("item6", &T::item6),
      defaulted_if_absent("summoner1Id", &T::summoner1Id), defaulted_if_absent("summoner2Id", &T::summoner2Id),
      defaulted_if_absent("roleBoundItem", &T::roleBoundItem), defaulted_if_absent("perks", &T::perks),
      defaulted_if_absent("visionScore", &T::visionScore),
      defaulted_if_absent("totalDamageDealtToChampions", &T::totalDamageDealtToChampions),
      defaulted_if_absent("goldEarned", &T::goldEarned));
};

template <>
struct Record<riot::MatchInfo> {
  using T = riot::MatchInfo;
  static constexpr std::string_view name = "MatchInfo";
  static constexpr std::string_view expected = "struct MatchInfo";
  static constexpr std::string_view length_expected = "struct MatchInfo with 7 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(
      required("gameDuration", &T::gameDuration), required("gameMode", &T::gameMode),
      required("gameType", &T::gameType), required("queueId", &T::queueId),
      required("gameCreation", &T::gameCreation), optional("gameEndTimestamp", &T::gameEndTimestamp),
      required("participants", &T::participants));
};

template <>
struct Record<riot::MatchMetadata> {
  using T = riot::MatchMetadata;
  static constexpr std::string_view name = "MatchMetadata";
  static constexpr std::string_view expected = "struct MatchMetadata";
  static constexpr std::string_view length_expected = "struct MatchMetadata with 2 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields =
      std::make_tuple(required("matchId", &T::matchId), required("participants", &T::participants));
};

template <>
struct Record<riot::MatchDto> {
  using T = riot::MatchDto;
  static constexpr std::string_view name = "MatchDto";
  static constexpr std::string_view expected = "struct MatchDto";
  static constexpr std::string_view length_expected = "struct MatchDto with 2 elements";
  static constexpr bool exact_array = true;
  static constexpr auto fields = std::make_tuple(required("metadata", &T::metadata), required("info", &T::info));
};

}  // namespace qm::json

namespace qm::riot {

// ---- writing: compact JSON, every field in declared order. The answers to
// the page are the same values as trees (json::write_value).

template <class T>
void serialize(std::string& out, const T& value) {
  out += json::to_json_text(value);
}

inline std::string serialize_summoner_profile(SummonerProfile profile) { return json::to_json_text(profile); }
inline void serialize_ranked_entry(std::string& out, const RankedEntry& v) { serialize(out, v); }
inline void serialize_match_dto(std::string& out, const MatchDto& v) { serialize(out, v); }
inline void serialize_match_metadata(std::string& out, const MatchMetadata& v) { serialize(out, v); }
inline void serialize_match_info(std::string& out, const MatchInfo& v) { serialize(out, v); }
inline void serialize_match_participant(std::string& out, const MatchParticipant& v) { serialize(out, v); }
inline void serialize_perks(std::string& out, const Perks& v) { serialize(out, v); }
inline void serialize_perk_style(std::string& out, const PerkStyle& v) { serialize(out, v); }
inline void serialize_perk_selection(std::string& out, const PerkSelection& v) { serialize(out, v); }
inline std::string match_dto_to_json(MatchDto match) { return json::to_json_text(match); }

}  // namespace qm::riot
