// `lcu_apply_rune_page`: one apply at a time (RunePageState's lock), each
// reading the page list afresh.
#include "commands/lcu/lcu.hpp"
#include "commands/perks/perks.hpp"

// g++ 12 pairs Asio's coroutine-frame allocation (aligned_alloc inside the
// frame's operator new) with the frame's operator delete once one coroutine
// is inlined into another, and warns about a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace qm {
namespace {

constexpr const char* pages_path = "/lol-perks/v1/pages";
constexpr const char* current_page_path = "/lol-perks/v1/currentpage";

Result<ApplyRunePageResult> outcome(std::int64_t page_id, ApplyRunePageStatus status) {
  ApplyRunePageResult r;
  r.pageId = page_id;
  r.status = status;
  return r;
}

rt::Task<Result<ApplyRunePageResult>> apply_under_lock(const LcuState& state, RunePageState& runes,
                                                       const ApplyRunePageArgs& args) {
  auto creds = state.credentials();
  if (!creds) co_return lcu_not_connected_error();
  const std::uint64_t fingerprint = rune_selection_fingerprint(args);

  auto listed = co_await lcu_get(state.http(), *creds, pages_path);
  if (!listed) co_return std::move(listed).take_error();
  auto pages = json::read_text<std::vector<PerkPage>>(*listed);
  if (!pages) co_return std::move(pages).take_error();

  Json body = rune_page_body(args);
  if (const PerkPage* own = find_own_rune_page(*pages)) {
    const std::int64_t id = own->id;
    if (own_page_already_applied(*own, args, fingerprint, runes.last_applied())) {
      auto selected = co_await lcu_put(state.http(), *creds, current_page_path, id);
      if (!selected) co_return std::move(selected).take_error();
      co_return outcome(id, ApplyRunePageStatus::skipped);
    }
    std::optional<Json> page_body(std::move(body));
    std::string page_path = std::string(pages_path) + "/" + std::to_string(id);
    auto written = co_await lcu_send(state.http(), *creds, "PUT", std::move(page_path), std::move(page_body));
    if (!written) co_return std::move(written).take_error();
    auto selected = co_await lcu_put(state.http(), *creds, current_page_path, id);
    if (!selected) co_return std::move(selected).take_error();
    runes.remember(LastAppliedRunePage{id, fingerprint});
    co_return outcome(id, ApplyRunePageStatus::edited);
  }

  auto stock = co_await lcu_get(state.http(), *creds, "/lol-perks/v1/inventory");
  if (!stock) co_return std::move(stock).take_error();
  auto inventory = json::read_text<PerkInventory>(*stock);
  if (!inventory) co_return std::move(inventory).take_error();
  if (!inventory->canAddCustomPage) {
    ApplyRunePageResult none;
    none.status = ApplyRunePageStatus::nofreeslot;
    co_return none;
  }

  std::optional<Json> page_body(std::move(body));
  auto created = co_await lcu_send(state.http(), *creds, "POST", pages_path, std::move(page_body));
  if (!created) co_return std::move(created).take_error();
  // The page may exist in the client now even when its answer cannot be
  // read; it is then neither selected nor remembered, and the next apply
  // finds it by its name.
  auto page = json::read_text<PerkPage>(*created);
  if (!page) co_return std::move(page).take_error();
  const std::int64_t id = page->id;
  auto selected = co_await lcu_put(state.http(), *creds, current_page_path, id);
  if (!selected) co_return std::move(selected).take_error();
  runes.remember(LastAppliedRunePage{id, fingerprint});
  co_return outcome(id, ApplyRunePageStatus::created);
}

}  // namespace

rt::Task<Result<Json>> lcu_apply_rune_page(std::shared_ptr<LcuState> state, std::shared_ptr<RunePageState> runes,
                                           ApplyRunePageArgs args) {
  Result<ApplyRunePageResult> result = err(std::string());
  {
    auto guard = co_await runes->apply_lock().lock();
    result = co_await apply_under_lock(*state, *runes, args);
  }  // released before the report and the answer
  result = report_command_error(*state, "lcu_apply_rune_page", std::move(result));
  if (!result) co_return std::move(result).take_error();
  co_return apply_rune_page_result_json(*result);
}

void register_perks_commands(CommandTable& table) {
  table.add_async("lcu_apply_rune_page", {"args"}, [](Args& a) -> rt::Task<Result<Json>> {
    auto state = a.state<LcuState>("state");
    auto runes = a.state<RunePageState>("runes");
    auto args = a.get<ApplyRunePageArgs>("args");
    co_return co_await lcu_apply_rune_page(std::move(state), std::move(runes), std::move(args));
  });
}

}  // namespace qm
