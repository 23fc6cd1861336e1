// The League client's own summoner lookups: the player logged in, and any
// player by Riot ID (the alias lookup, then the summoner by puuid). Each
// request reads the credentials afresh and holds no lock across it; every
// outcome passes through the League-client error report on its way out.
#include <string>

#include "base/url.hpp"
#include "commands/lcu/lcu.hpp"
#include "commands/riot/riot.hpp"
#include "dispatch/commands.hpp"

namespace qm::riot {
namespace {

Result<LcuCredentials> read_credentials(const LcuState& state) {
  auto creds = state.credentials();
  if (!creds) return lcu_not_connected_error();
  return std::move(*creds);
}

rt::Task<Result<SummonerProfile>> current_summoner(const LcuState& state) {
  auto creds = read_credentials(state);
  if (!creds) co_return std::move(creds).take_error();
  auto body = co_await lcu_get(state.http(), std::move(*creds), "/lol-summoner/v1/current-summoner");
  if (!body) co_return std::move(body).take_error();
  auto profile = deserialize_summoner_profile(*body);
  if (!profile) co_return std::move(profile).take_error();
  // Before anyone has logged in the client answers a summoner without a
  // puuid or a name; an empty tag line alone is a real player's.
  if (profile->puuid.empty() || profile->gameName.empty()) co_return err("LCU summoner not ready");
  co_return std::move(profile);
}

rt::Task<Result<SummonerProfile>> summoner_by_riot_id(const LcuState& state, std::string game_name,
                                                      std::string tag_line) {
  auto creds = read_credentials(state);
  if (!creds) co_return std::move(creds).take_error();
  std::string lookup = "/lol-summoner/v1/alias/lookup?gameName=" + encode_url_component(game_name) +
                       "&tagLine=" + encode_url_component(tag_line);
  auto body = co_await lcu_get(state.http(), std::move(*creds), std::move(lookup));
  if (!body) co_return std::move(body).take_error();
  auto alias = deserialize_lcu_alias(*body);
  if (!alias) co_return std::move(alias).take_error();
  // The client's puuid goes into the path like any other segment: encoded,
  // and refused when it would vanish or climb.
  std::string puuid_segment = encode_url_component(alias->puuid);
  if (auto problem = segment_problem(puuid_segment)) co_return err("LcuAlias.puuid: " + *problem);
  // The client may have gone or restarted during the lookup.
  auto again = read_credentials(state);
  if (!again) co_return std::move(again).take_error();
  auto summoner = co_await lcu_get(state.http(), std::move(*again), "/lol-summoner/v2/summoners/puuid/" + puuid_segment);
  if (!summoner) co_return std::move(summoner).take_error();
  co_return deserialize_summoner_profile(*summoner);
}

Result<Json> answer(const LcuState& state, std::string_view scope, Result<SummonerProfile> outcome) {
  auto reported = report_command_error(state, scope, std::move(outcome));
  if (!reported) return std::move(reported).take_error();
  return json::write_value(*reported);
}

rt::Task<Result<Json>> get_current_summoner(Args& a) {
  auto state = a.state<LcuState>("state");
  auto outcome = co_await current_summoner(*state);
  co_return answer(*state, "lcu_get_current_summoner", std::move(outcome));
}

rt::Task<Result<Json>> get_summoner_by_riot_id(Args& a) {
  auto state = a.state<LcuState>("state");
  auto game_name = a.get<std::string>("gameName");
  auto tag_line = a.get<std::string>("tagLine");
  auto outcome = co_await summoner_by_riot_id(*state, std::move(game_name), std::move(tag_line));
  co_return answer(*state, "lcu_get_summoner_by_riot_id", std::move(outcome));
}

}  // namespace

void register_lcu_lookups(CommandTable& t) {
  t.add_async("lcu_get_summoner_by_riot_id", {"gameName", "tagLine"}, &get_summoner_by_riot_id);
  t.add_async("lcu_get_current_summoner", &get_current_summoner);
}

}  // namespace qm::riot
