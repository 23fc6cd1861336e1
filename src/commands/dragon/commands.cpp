// The `dd_` commands: each takes the shared DragonCacheState, resolves the
// game version first and reports its failure under its own name.
#include "commands/dragon/dragon.hpp"

#include "commands/dragon/asset_download.hpp"
#include "commands/dragon/catalogue.hpp"
#include "commands/dragon/version.hpp"
#include "dispatch/commands.hpp"
#include "json/record.hpp"
#include "telemetry/reports.hpp"

namespace qm {
namespace {

using dragon::DragonCacheState;

// Reports a failure under the command's name and answers its text.
template <class T>
Result<Json> answer(std::string_view scope, Result<T> r) {
  if (!r) {
    report_error(scope, r.error());
    return std::move(r).take_error();
  }
  if constexpr (std::is_same_v<T, Unit>) {
    return Json(nullptr);
  } else {
    return json::write_value(r.value());
  }
}

rt::Task<Result<Json>> dd_get_version(Args& args) {
  auto state = args.state<DragonCacheState>("state");
  co_return answer("dd_get_version", co_await dragon::current_ddragon_version(*state));
}

rt::Task<Result<Json>> dd_check_update(Args& args) {
  auto state = args.state<DragonCacheState>("state");
  co_return answer("dd_check_update", co_await dragon::check_for_update(*state));
}

rt::Task<Result<Json>> dd_clear_cache(Args& args) {
  auto state = args.state<DragonCacheState>("state");
  co_return answer("dd_clear_cache", co_await dragon::clear_cache(*state));
}

rt::Task<Result<Json>> dd_get_asset(Args& args) {
  auto asset = args.get<dragon::AssetRequest>("asset");
  auto state = args.state<DragonCacheState>("state");
  co_return answer("dd_get_asset", co_await dragon::get_asset(*state, std::move(asset)));
}

rt::Task<Result<Json>> dd_get_queues(Args& args) {
  auto state = args.state<DragonCacheState>("state");
  co_return answer("dd_get_queues", co_await dragon::fetch_queues(*state));
}

rt::Task<Result<Json>> dd_get_summoner_spells(Args& args) {
  auto state = args.state<DragonCacheState>("state");
  co_return answer("dd_get_summoner_spells", co_await dragon::fetch_summoner_spells(*state));
}

rt::Task<Result<Json>> dd_get_items(Args& args) {
  auto state = args.state<DragonCacheState>("state");
  co_return answer("dd_get_items", co_await dragon::fetch_items(*state));
}

rt::Task<Result<Json>> dd_get_rune_trees(Args& args) {
  auto state = args.state<DragonCacheState>("state");
  co_return answer("dd_get_rune_trees", co_await dragon::fetch_rune_trees(*state));
}

rt::Task<Result<Json>> dd_get_runes(Args& args) {
  auto state = args.state<DragonCacheState>("state");
  auto trees = co_await dragon::fetch_rune_trees(*state);
  if (!trees) co_return answer("dd_get_runes", std::move(trees));
  co_return json::write_value(dragon::flatten_rune_trees(*trees));
}

rt::Task<Result<Json>> dd_get_champion_abilities(Args& args) {
  auto champion_id = args.get<std::int64_t>("championId");
  auto state = args.state<DragonCacheState>("state");
  co_return answer("dd_get_champion_abilities", co_await dragon::fetch_champion_abilities(*state, champion_id));
}

}  // namespace

void register_dragon_commands(CommandTable& table) {
  table.add_async("dd_get_asset", {"asset"}, dd_get_asset);
  table.add_async("dd_get_version", dd_get_version);
  table.add_async("dd_check_update", dd_check_update);
  table.add_async("dd_clear_cache", dd_clear_cache);
  table.add_async("dd_get_queues", dd_get_queues);
  table.add_async("dd_get_summoner_spells", dd_get_summoner_spells);
  table.add_async("dd_get_items", dd_get_items);
  table.add_async("dd_get_runes", dd_get_runes);
  table.add_async("dd_get_rune_trees", dd_get_rune_trees);
  table.add_async("dd_get_champion_abilities", {"championId"}, dd_get_champion_abilities);
}

}  // namespace qm
