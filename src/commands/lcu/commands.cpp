// The League client link's own commands; the champion-select actions are
// registered by their own area.
#include "commands/lcu/lcu_internal.hpp"
#include "dispatch/commands.hpp"

namespace qm {

void register_lcu_commands(CommandTable& table) {
  table.add_sync("lcu_is_connected", [](Args& a) -> Json {
    auto state = a.state<LcuState>("state");
    return lcu_state_is_connected(*state);
  });
  table.add_async("lcu_get_platform_id", [](Args& a) -> rt::Task<Result<Json>> {
    auto state = a.state<LcuState>("state");
    co_return co_await lcu_get_platform_id(std::move(state));
  });
}

}  // namespace qm
