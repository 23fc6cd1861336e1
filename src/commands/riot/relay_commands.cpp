// The seven commands that ask the Riot-API relay. Each takes `proxy` and
// `http` from the state registry, then its page arguments in the documented
// order; it makes one request (two for the summoner by Riot ID), answers the
// record or the error text, and reports every failure once, before answering.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/url.hpp"
#include "commands/riot/riot.hpp"
#include "dispatch/commands.hpp"
#include "telemetry/reports.hpp"

namespace qm::riot {
namespace {

// A page input that cannot stand as a path segment ends the call the way an
// argument error does: before anything is sent, and without a report.
std::string checked_segment(const Args& a, std::string_view key, std::string encoded) {
  if (auto problem = segment_problem(encoded)) {
    throw ArgError(invalid_args(a.command(), key, *problem));
  }
  return encoded;
}

// Reports a failure under the command's name. The relay's body stays out of
// the report; a relay that is not configured is not a failure of any peer
// and is not reported.
void report_failure(std::string_view scope, const std::string& error, std::string_view message) {
  if (error == player_service_not_configured) return;
  report_error(scope, relay_report_text(message));
}

template <class T>
rt::Task<Result<Json>> relay_answer(const char* scope, std::shared_ptr<ProxyConfig> proxy,
                                    std::shared_ptr<net::HttpClient> http, std::string path) {
  auto value = co_await proxy_get_json<T>(*proxy, *http, std::move(path));
  if (!value) {
    report_failure(scope, value.error(), value.error());
    co_return std::move(value).take_error();
  }
  co_return json::write_value(*value);
}

rt::Task<Result<Json>> get_riot_account_by_riot_id(Args& a) {
  auto proxy = a.state<ProxyConfig>("proxy");
  auto http = a.state<net::HttpClient>("http");
  auto game_name = a.get<std::string>("gameName");
  auto tag_line = a.get<std::string>("tagLine");
  checked_segment(a, "gameName", encode_url_component(game_name));
  checked_segment(a, "tagLine", encode_url_component(tag_line));
  auto account = co_await find_riot_account(*proxy, *http, std::move(game_name), std::move(tag_line));
  if (!account) {
    const std::string& e = account.error();
    report_failure("api_get_riot_account_by_riot_id", e, str_contains_not_found(e) ? "riot account not found" : e);
    co_return std::move(account).take_error();
  }
  co_return json::write_value(*account);
}

rt::Task<Result<SummonerProfile>> summoner_profile(const ProxyConfig& proxy, const net::HttpClient& http,
                                                   std::string region, std::string region_seg,
                                                   std::string game_name, std::string tag_line) {
  auto account = co_await find_riot_account(proxy, http, std::move(game_name), std::move(tag_line));
  if (!account) co_return std::move(account).take_error();
  std::string puuid_seg = encode_url_component(account->puuid);
  if (auto problem = segment_problem(puuid_seg)) co_return err("decode: RiotAccount.puuid: " + *problem);
  std::string path = "/v1/summoner/by-puuid/" + region_seg + "/" + puuid_seg;
  auto summoner = co_await proxy_get_json<SummonerResponse>(proxy, http, std::move(path));
  if (!summoner) {
    if (summoner.error_kind() == ErrorKind::not_found) {
      co_return err("Summoner not found on " + region_upper(region), ErrorKind::not_found);
    }
    co_return std::move(summoner).take_error();
  }
  SummonerProfile profile;
  profile.puuid = std::move(account->puuid);
  profile.gameName = std::move(account->gameName);
  profile.tagLine = std::move(account->tagLine);
  profile.summonerLevel = summoner->summonerLevel;
  profile.profileIconId = summoner->profileIconId;
  co_return profile;
}

rt::Task<Result<Json>> get_summoner_by_riot_id(Args& a) {
  auto proxy = a.state<ProxyConfig>("proxy");
  auto http = a.state<net::HttpClient>("http");
  auto region = a.get<std::string>("region");
  auto game_name = a.get<std::string>("gameName");
  auto tag_line = a.get<std::string>("tagLine");
  std::string region_seg = checked_segment(a, "region", region_segment(region));
  checked_segment(a, "gameName", encode_url_component(game_name));
  checked_segment(a, "tagLine", encode_url_component(tag_line));
  auto profile = co_await summoner_profile(*proxy, *http, std::move(region), std::move(region_seg),
                                           std::move(game_name), std::move(tag_line));
  if (!profile) {
    const std::string& e = profile.error();
    report_failure("api_get_summoner_by_riot_id", e, str_contains_not_found(e) ? "summoner not found" : e);
    co_return std::move(profile).take_error();
  }
  co_return json::write_value(*profile);
}

rt::Task<Result<Json>> find_summoner(Args& a) {
  auto proxy = a.state<ProxyConfig>("proxy");
  auto http = a.state<net::HttpClient>("http");
  auto game_name = a.get<std::string>("gameName");
  auto tag_line = a.get<std::string>("tagLine");
  std::string path = "/v1/find/" + checked_segment(a, "gameName", encode_url_component(game_name)) + "/" +
                     checked_segment(a, "tagLine", encode_url_component(tag_line));
  auto found = co_await proxy_get_json<FoundSummoner>(*proxy, *http, std::move(path));
  if (!found) {
    const ErrorKind kind = found.error_kind();
    std::string e = kind == ErrorKind::not_found ? std::string("Summoner not found on any region") : found.error();
    report_failure("api_find_summoner", e, e);
    co_return err(std::move(e), kind);
  }
  co_return json::write_value(*found);
}

// "{region}/{puuid}" for the by-puuid paths.
std::string player_segments(const Args& a, const std::string& region, const std::string& puuid) {
  return checked_segment(a, "region", region_segment(region)) + "/" +
         checked_segment(a, "puuid", encode_url_component(puuid));
}

rt::Task<Result<Json>> get_ranked_entries_by_puuid(Args& a) {
  auto proxy = a.state<ProxyConfig>("proxy");
  auto http = a.state<net::HttpClient>("http");
  auto region = a.get<std::string>("region");
  auto puuid = a.get<std::string>("puuid");
  std::string path = "/v1/league/entries/by-puuid/" + player_segments(a, region, puuid);
  co_return co_await relay_answer<std::vector<RankedEntry>>("api_get_ranked_entries_by_puuid", std::move(proxy),
                                                            std::move(http), std::move(path));
}

rt::Task<Result<Json>> get_match_ids_by_puuid(Args& a) {
  auto proxy = a.state<ProxyConfig>("proxy");
  auto http = a.state<net::HttpClient>("http");
  auto region = a.get<std::string>("region");
  auto puuid = a.get<std::string>("puuid");
  auto start = a.get<std::int32_t>("start");
  auto count = a.get<std::int32_t>("count");
  std::string path = "/v1/matches/ids/by-puuid/" + player_segments(a, region, puuid) +
                     "?start=" + std::to_string(start) + "&count=" + std::to_string(count);
  co_return co_await relay_answer<std::vector<std::string>>("api_get_match_ids_by_puuid", std::move(proxy),
                                                            std::move(http), std::move(path));
}

rt::Task<Result<Json>> get_match_by_id(Args& a) {
  auto proxy = a.state<ProxyConfig>("proxy");
  auto http = a.state<net::HttpClient>("http");
  auto region = a.get<std::string>("region");
  auto match_id = a.get<std::string>("matchId");
  std::string path = "/v1/matches/" + checked_segment(a, "region", region_segment(region)) + "/" +
                     checked_segment(a, "matchId", encode_url_component(match_id));
  co_return co_await relay_answer<MatchDto>("api_get_match_by_id", std::move(proxy), std::move(http),
                                            std::move(path));
}

rt::Task<Result<Json>> get_matches_by_puuid(Args& a) {
  auto proxy = a.state<ProxyConfig>("proxy");
  auto http = a.state<net::HttpClient>("http");
  auto region = a.get<std::string>("region");
  auto puuid = a.get<std::string>("puuid");
  auto start = a.get<std::int32_t>("start");
  auto count = a.get<std::int32_t>("count");
  auto queue = a.get<std::optional<std::int32_t>>("queue");
  std::string path = "/v1/matches/by-puuid/" + player_segments(a, region, puuid) +
                     "?start=" + std::to_string(start) + "&count=" + std::to_string(count);
  if (queue) path += "&queue=" + std::to_string(*queue);
  co_return co_await relay_answer<std::vector<MatchDto>>("api_get_matches_by_puuid", std::move(proxy),
                                                         std::move(http), std::move(path));
}

}  // namespace

void register_relay_commands(CommandTable& t) {
  t.add_async("api_get_riot_account_by_riot_id", {"gameName", "tagLine"}, &get_riot_account_by_riot_id);
  t.add_async("api_get_summoner_by_riot_id", {"region", "gameName", "tagLine"}, &get_summoner_by_riot_id);
  t.add_async("api_find_summoner", {"gameName", "tagLine"}, &find_summoner);
  t.add_async("api_get_ranked_entries_by_puuid", {"region", "puuid"}, &get_ranked_entries_by_puuid);
  t.add_async("api_get_match_ids_by_puuid", {"region", "puuid", "start", "count"}, &get_match_ids_by_puuid);
  t.add_async("api_get_match_by_id", {"region", "matchId"}, &get_match_by_id);
  t.add_async("api_get_matches_by_puuid", {"region", "puuid", "start", "count", "queue"}, &get_matches_by_puuid);
}

}  // namespace qm::riot

namespace qm {

void register_riot_commands(CommandTable& t) {
  riot::register_relay_commands(t);
  riot::register_lcu_lookups(t);
}

}  // namespace qm
