// Hovering a champion and setting the summoner spells. Both only ask the
// League client; its own session events bring the result to the snapshot.
#include <algorithm>

#include "commands/champ_select/champ_select.hpp"
#include "dispatch/commands.hpp"

namespace qm {
namespace {

constexpr std::string_view phase_path = "/lol-gameflow/v1/gameflow-phase";
constexpr std::string_view session_path = "/lol-champ-select/v1/session";
constexpr std::string_view actions_path = "/lol-champ-select/v1/session/actions/";
constexpr std::string_view selection_path = "/lol-champ-select/v1/session/my-selection";

Result<Json> done(Result<std::string> sent) {
  if (!sent) return std::move(sent).take_error();
  return Json(nullptr);
}

rt::Task<Result<Json>> hover(LcuHttp http, LcuCredentials creds, std::int32_t champion_id) {
  auto phase_body = co_await lcu_get(http, creds, std::string(phase_path));
  if (!phase_body) co_return std::move(phase_body).take_error();
  auto phase = json::read_text<std::string>(*phase_body);
  if (!phase) co_return std::move(phase).take_error();
  if (*phase != "ChampSelect") co_return err("Champion select is no longer active.");

  auto session_body = co_await lcu_get(http, creds, std::string(session_path));
  if (!session_body) co_return std::move(session_body).take_error();
  auto session = json::parse(*session_body);
  if (!session) co_return std::move(session).take_error();

  auto request = build_hover_request(*session, champion_id);
  if (!request) co_return std::move(request).take_error();
  std::optional<Json> body = std::move(request->body);
  co_return done(co_await lcu_send(http, std::move(creds), "PATCH", std::move(request->path), std::move(body)));
}

}  // namespace

Result<HoverRequest> build_hover_request(const Json& session, std::int32_t champion_id) {
  if (champion_id < 1) return err("Choose a valid champion.");
  auto action = find_my_pick_action(session);
  if (!action) return err("No champion pick is available for you right now.");
  if (action->completed) return err("Your champion is already locked in.");
  // A pick action was found, so the local cell is an integer of 0 or more.
  const auto cell =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(session.at("localPlayerCellId").get<std::int64_t>()));
  auto unavailable = unavailable_champion_ids(session, cell);
  if (std::binary_search(unavailable.begin(), unavailable.end(), champion_id)) {
    return err("That champion has been picked or banned.");
  }
  Json body = Json::object();
  body["championId"] = champion_id;
  body["completed"] = false;
  return HoverRequest{std::string(actions_path) + std::to_string(action->id), std::move(body)};
}

rt::Task<Result<Json>> lcu_hover_champion(std::shared_ptr<LcuState> state, std::int32_t champion_id) {
  Result<Json> outcome = lcu_not_connected_error();
  if (auto creds = state->credentials()) outcome = co_await hover(state->http(), std::move(*creds), champion_id);
  co_return report_command_error(*state, "lcu_hover_champion", std::move(outcome));
}

rt::Task<Result<Json>> lcu_set_my_spells(std::shared_ptr<LcuState> state, std::int32_t spell1_id,
                                         std::int32_t spell2_id) {
  Result<Json> outcome = lcu_not_connected_error();
  if (auto creds = state->credentials()) {
    std::optional<Json> body = Json::object();
    (*body)["spell1Id"] = spell1_id;
    (*body)["spell2Id"] = spell2_id;
    outcome = done(
        co_await lcu_send(state->http(), std::move(*creds), "PATCH", std::string(selection_path), std::move(body)));
  }
  co_return report_command_error(*state, "lcu_set_my_spells", std::move(outcome));
}

void register_champ_select_commands(CommandTable& table) {
  table.add_async("lcu_hover_champion", {"championId"}, [](Args& a) -> rt::Task<Result<Json>> {
    auto state = a.state<LcuState>("state");
    auto champion_id = a.get<std::int32_t>("championId");
    co_return co_await lcu_hover_champion(std::move(state), champion_id);
  });
  table.add_async("lcu_set_my_spells", {"spell1Id", "spell2Id"}, [](Args& a) -> rt::Task<Result<Json>> {
    auto state = a.state<LcuState>("state");
    auto spell1 = a.get<std::int32_t>("spell1Id");
    auto spell2 = a.get<std::int32_t>("spell2Id");
    co_return co_await lcu_set_my_spells(std::move(state), spell1, spell2);
  });
}

}  // namespace qm
