// The `dd_` commands: each takes the shared DragonCacheState, resolves the
// game version first and reports its failure under its own name.
#include "commands/dragon/commands.hpp"

#include "commands/dragon/cache.hpp"
#include "commands/dragon/version.hpp"
#include "lib/reports.hpp"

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
    return Json(std::move(r).value());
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

}  // namespace

void register_dragon_commands(CommandTable& table) {
  table.add_async("dd_get_version", dd_get_version);
  table.add_async("dd_check_update", dd_check_update);
  table.add_async("dd_clear_cache", dd_clear_cache);
}

}  // namespace qm
