#pragma once
// Rune pages: the program keeps one page of its own in the League client
// (named "QUILLMERE ..." by the page, and editable) and rewrites it on every
// apply instead of adding pages; it creates one only when none exists and a
// slot is free, and never deletes a page.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/commands.hpp"
#include "json/record.hpp"
#include "runtime/async_mutex.hpp"

namespace qm {

// The command's "args": the page to write, passed to the client unchanged.
struct ApplyRunePageArgs {
  std::string name;
  std::int32_t primaryStyleId = 0;
  std::int32_t subStyleId = 0;
  std::vector<std::int32_t> selectedPerkIds;
};

// One rune page as the League client lists it.
struct PerkPage {
  std::int64_t id = 0;
  std::string name;
  std::int32_t primaryStyleId = 0;
  std::int32_t subStyleId = 0;
  std::vector<std::int32_t> selectedPerkIds;
  bool current = false;
  bool isDeletable = false;
  bool isEditable = false;
};

struct PerkInventory {
  std::int32_t ownedPageCount = 0;
  bool canAddCustomPage = false;
};

enum class ApplyRunePageStatus { created, edited, skipped, nofreeslot };
std::string_view status_text(ApplyRunePageStatus status);

struct ApplyRunePageResult {
  std::optional<std::int64_t> pageId;  // none for nofreeslot
  ApplyRunePageStatus status = ApplyRunePageStatus::nofreeslot;
};
Json apply_rune_page_result_json(const ApplyRunePageResult& result);

// SipHash-1-3 with zero keys over the two style ids, the number of perks and
// the perks, little-endian. The name is not part of it.
std::uint64_t rune_selection_fingerprint(const ApplyRunePageArgs& args);
// SipHash-c-d over `bytes` with the keys k0, k1 (exposed for its test vectors).
std::uint64_t siphash(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1, std::string_view bytes);

// What is sent to create or rewrite a page: name, primaryStyleId,
// selectedPerkIds, subStyleId, in that order.
Json rune_page_body(const ApplyRunePageArgs& args);

inline constexpr std::string_view own_rune_page_prefix = "QUILLMERE";

// The first editable page whose name begins with the prefix, or none.
const PerkPage* find_own_rune_page(const std::vector<PerkPage>& pages);

// The page and runes this process last wrote and selected.
struct LastAppliedRunePage {
  std::int64_t page_id = 0;
  std::uint64_t fingerprint = 0;
  bool operator==(const LastAppliedRunePage&) const = default;
};

// Whether the own page may be selected without writing it: memory says it is
// the page last written with these runes, and the list just read shows that
// it still holds them (styles and perks in order). A page changed by hand, or
// another account's page that happens to have the remembered id, is rewritten.
bool own_page_already_applied(const PerkPage& own, const ApplyRunePageArgs& args, std::uint64_t fingerprint,
                              const std::optional<LastAppliedRunePage>& last);

// What rune-page applies share, built at start-up and registered: the lock
// that lets one apply run at a time (it guards nothing but their order; every
// request under it is bounded by the League-client request limits, so a
// client that stops answering frees it after its time-out), and the memory of
// the page last written, under a plain mutex of its own.
class RunePageState {
 public:
  rt::AsyncMutex& apply_lock() { return apply_lock_; }
  std::optional<LastAppliedRunePage> last_applied() const;
  void remember(LastAppliedRunePage page);

 private:
  rt::AsyncMutex apply_lock_;
  mutable std::mutex mutex_;
  std::optional<LastAppliedRunePage> last_applied_;
};

class LcuState;

// Writes the page and makes it current; the outcome's JSON or an error text,
// reported (but "LCU not connected") with the scope "lcu_apply_rune_page".
rt::Task<Result<Json>> lcu_apply_rune_page(std::shared_ptr<LcuState> state, std::shared_ptr<RunePageState> runes,
                                           ApplyRunePageArgs args);

// `lcu_apply_rune_page`.
void register_perks_commands(CommandTable& table);

}  // namespace qm

template <>
struct qm::json::Record<qm::ApplyRunePageArgs> {
  using A = ApplyRunePageArgs;
  static constexpr std::string_view name = "ApplyRunePageArgs";
  static constexpr auto fields =
      std::make_tuple(required("name", &A::name), required("primaryStyleId", &A::primaryStyleId),
                      required("subStyleId", &A::subStyleId), required("selectedPerkIds", &A::selectedPerkIds));
};

template <>
struct qm::json::Record<qm::PerkPage> {
  using P = PerkPage;
  static constexpr std::string_view name = "PerkPage";
  static constexpr auto fields = std::make_tuple(
      required("id", &P::id), required("name", &P::name), required("primaryStyleId", &P::primaryStyleId),
      required("subStyleId", &P::subStyleId), required("selectedPerkIds", &P::selectedPerkIds),
      defaulted("current", &P::current), defaulted("isDeletable", &P::isDeletable),
      defaulted("isEditable", &P::isEditable));
};

template <>
struct qm::json::Record<qm::PerkInventory> {
  using I = PerkInventory;
  static constexpr std::string_view name = "PerkInventory";
  static constexpr auto fields = std::make_tuple(defaulted("ownedPageCount", &I::ownedPageCount),
                                                 defaulted("canAddCustomPage", &I::canAddCustomPage));
};
