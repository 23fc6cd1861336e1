// The parts of a rune-page apply that need no League client: the fingerprint,
// the page body, the own-page test, the skip rule and the memory.
#include <mutex>

#include "commands/perks/perks.hpp"

namespace qm {
namespace {

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

std::uint64_t read_le64(const unsigned char* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

void put_le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}


}  // namespace

std::uint64_t siphash(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0;
  std::uint64_t v1 = 0x646f72616e646f6dULL ^ k1;
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0;
  std::uint64_t v3 = 0x7465646279746573ULL ^ k1;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const std::size_t whole = n - n % 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m = read_le64(p + i, 8);
    v3 ^= m;
    for (int r = 0; r < c_rounds; ++r) sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  std::uint64_t last = (static_cast<std::uint64_t>(n & 0xff) << 56) | read_le64(p + whole, n - whole);
  v3 ^= last;
  for (int r = 0; r < c_rounds; ++r) sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  for (int r = 0; r < d_rounds; ++r) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t rune_selection_fingerprint(const ApplyRunePageArgs& args) {
  std::string bytes;
  bytes.reserve(16 + 4 * args.selectedPerkIds.size());
  put_le(bytes, static_cast<std::uint32_t>(args.primaryStyleId), 4);
  put_le(bytes, static_cast<std::uint32_t>(args.subStyleId), 4);
  put_le(bytes, args.selectedPerkIds.size(), 8);
  for (std::int32_t id : args.selectedPerkIds) put_le(bytes, static_cast<std::uint32_t>(id), 4);
  return siphash(1, 3, 0, 0, bytes);
}

std::string_view status_text(ApplyRunePageStatus status) {
  switch (status) {
    case ApplyRunePageStatus::created:
      return "created";
    case ApplyRunePageStatus::edited:
      return "edited";
    case ApplyRunePageStatus::skipped:
      return "skipped";
    case ApplyRunePageStatus::nofreeslot:
      return "nofreeslot";
  }
  return "nofreeslot";
}

Json apply_rune_page_result_json(const ApplyRunePageResult& result) {
  Json o = Json::object();
  o["pageId"] = result.pageId ? Json(*result.pageId) : Json(nullptr);
  o["status"] = std::string(status_text(result.status));
  return o;
}

Json rune_page_body(const ApplyRunePageArgs& args) {
  Json body = Json::object();
  body["name"] = args.name;
  body["primaryStyleId"] = args.primaryStyleId;
  body["selectedPerkIds"] = json::write_value(args.selectedPerkIds);
  body["subStyleId"] = args.subStyleId;
  return body;
}

const PerkPage* find_own_rune_page(const std::vector<PerkPage>& pages) {
  for (const auto& page : pages) {
    if (page.isEditable && std::string_view(page.name).starts_with(own_rune_page_prefix)) return &page;
  }
  return nullptr;
}

bool own_page_already_applied(const PerkPage& own, const ApplyRunePageArgs& args, std::uint64_t fingerprint,
                              const std::optional<LastAppliedRunePage>& last) {
  if (!last || last->page_id != own.id || last->fingerprint != fingerprint) return false;
  return own.primaryStyleId == args.primaryStyleId && own.subStyleId == args.subStyleId &&
         own.selectedPerkIds == args.selectedPerkIds;
}

std::optional<LastAppliedRunePage> RunePageState::last_applied() const {
  std::lock_guard lock(mutex_);
  return last_applied_;
}

void RunePageState::remember(LastAppliedRunePage page) {
  std::lock_guard lock(mutex_);
  last_applied_ = page;
}

}  // namespace qm
