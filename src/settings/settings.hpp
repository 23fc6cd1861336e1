#pragma once
// The program's settings: compiled-in defaults from config/, then the members
// of the JSON file named by QUILLMERE_SETTINGS. Keys and addresses are never
// logged, reported, put in an error text or sent to the page.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace qm {

struct Settings {
  std::string riot_relay_base_url;
  std::string stats_relay_base_url;
  std::string relay_api_key;
  std::string analytics_host;
  std::string analytics_project_key;
  std::string ddragon_base_url;
  std::string cdragon_base_url;
  std::string queues_url;
  std::string lcu_root_certificate;
  std::string updater_endpoint;
  std::string updater_pubkey;
  std::string extra_ca_certificate;  // tests only: trusted beside the system store
};

// The compiled-in defaults.
Settings default_settings();

// Defaults overlaid with the members of `json_text`; each value is checked.
// The error names the member and what is wrong with it, never the value.
Result<Settings> settings_from_json(std::string_view json_text, Settings base);

// Defaults, then the file named by QUILLMERE_SETTINGS when it is set.
Result<Settings> load_settings();

// The settings in force, fixed once at start-up.
const Settings& settings();
void install_settings(Settings s);

}  // namespace qm
