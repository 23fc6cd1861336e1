// The platform id of the account logged in to the League client: its region
// mapped through a fixed table, or else the client's own login data.
#include "base/console.hpp"
#include "base/unicode.hpp"
#include "commands/lcu/lcu_internal.hpp"
#include "json/record.hpp"

namespace qm {

struct RegionLocale {
  std::string region;
};

template <>
struct json::Record<RegionLocale> {
  static constexpr std::string_view name = "RegionLocale";
  static constexpr auto fields = std::make_tuple(json::required("region", &RegionLocale::region));
};

namespace {

struct RegionEntry {
  std::string_view region;
  std::string_view platform;
};

constexpr RegionEntry region_table[] = {
    {"EUW", "EUW1"}, {"EUNE", "EUN1"}, {"EUN", "EUN1"}, {"NA", "NA1"}, {"BR", "BR1"},   {"LAN", "LA1"}, {"LAS", "LA2"},
    {"OCE", "OC1"},  {"OC", "OC1"},    {"TR", "TR1"},   {"RU", "RU"},  {"JP", "JP1"},   {"KR", "KR"},   {"PH", "PH2"},
    {"SG", "SG2"},   {"TH", "TH2"},    {"TW", "TW2"},   {"VN", "VN2"}, {"MENA", "ME1"}, {"ME", "ME1"},
};

constexpr std::string_view region_path = "/riotclient/region-locale";
constexpr std::string_view platform_path = "/lol-platform-config/v1/namespaces/LoginDataPacket/platformId";

rt::Task<Result<std::string>> platform_id_of(LcuHttp http, LcuCredentials creds) {
  auto region = co_await lcu_get(http, creds, std::string(region_path));
  if (region) {
    // An unreadable reply is dropped without a word: the fallback decides.
    if (auto locale = json::read_text<RegionLocale>(*region)) {
      if (auto platform = region_to_platform_id(locale->region)) co_return std::move(*platform);
      const std::string message = "region-locale returned unmapped region '" + locale->region + "'";
      console_err("[lcu] " + message);
      report_error("lcu", message);
    }
  }
  auto fallback = co_await lcu_get(http, creds, std::string(platform_path));
  if (!fallback) co_return std::move(fallback).take_error();
  auto id = json::read_text<std::string>(*fallback);
  if (!id) co_return std::move(id).take_error();
  co_return std::move(*id);
}

}  // namespace

std::optional<std::string> region_to_platform_id(std::string_view region) {
  const std::string key = upper_full(region);
  for (const auto& e : region_table) {
    if (e.region == key) return std::string(e.platform);
  }
  return std::nullopt;
}

rt::Task<Result<Json>> lcu_get_platform_id(std::shared_ptr<LcuState> state) {
  Result<Json> outcome = lcu_not_connected_error();
  if (auto creds = state->credentials()) {
    auto id = co_await platform_id_of(state->http(), std::move(*creds));
    outcome = id ? Result<Json>(Json(std::move(*id))) : Result<Json>(std::move(id).take_error());
  }
  co_return report_command_error(*state, "lcu_get_platform_id", std::move(outcome));
}

}  // namespace qm
