#pragma once
// Player data: the Riot-API relay client, its records, the seven relay
// commands and the League client's two summoner lookups.
#include "commands/riot/proxy_config.hpp"
#include "commands/riot/records.hpp"
#include "commands/riot/relay_client.hpp"

namespace qm {

class CommandTable;

// Adds the `api_` commands and `lcu_get_summoner_by_riot_id`,
// `lcu_get_current_summoner` to the table.
void register_riot_commands(CommandTable& table);

namespace riot {
// The two halves of the above.
void register_relay_commands(CommandTable& table);
void register_lcu_lookups(CommandTable& table);
}  // namespace riot

}  // namespace qm
