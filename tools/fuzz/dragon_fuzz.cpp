// libFuzzer target for the strict JSON reader and the static-data records.
// Built and run by tools/fuzz/run (see README.md); not part of the build.
//
// For every input it checks:
//  - every document reader and the image-request reader run without a crash;
//  - what a reader accepts is written, read again and written again to the
//    same bytes, and the same records come out of the parsed tree;
//  - an accepted image request maps to a file inside its cache folder and to
//    an address on the right origin with no control character or dot segment;
//  - the one-pass reader agrees with the tree parser on what is JSON and on
//    every value it decodes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands/dragon/dragon.hpp"

using namespace qm;
using namespace qm::dragon;

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "FUZZ CHECK FAILED: %s %s\n", what, detail.c_str());
  std::abort();
}

// The value at the cursor as a tree, decoded by the one-pass reader only.
bool to_tree(json::TextCursor& c, Json& out) {
  switch (c.peek()) {
    case json::Token::none:
      return false;
    case json::Token::null:
      out = nullptr;
      return c.read_null();
    case json::Token::boolean: {
      bool b = false;
      if (!c.read_bool(b)) return false;
      out = b;
      return true;
    }
    case json::Token::number: {
      const auto mark = c.mark();
      json::Number n;
      if (!c.read_number(n)) return false;
      if (n.kind == json::Number::int64) {
        out = n.i;
      } else if (n.kind == json::Number::uint64) {
        out = n.u;
      } else {
        c.reset(mark);
        double d = 0;
        if (!c.read_double(d)) return false;
        out = d;
      }
      return true;
    }
    case json::Token::string: {
      std::string s;
      if (!c.read_string(s)) return false;
      out = std::move(s);
      return true;
    }
    case json::Token::array: {
      if (!c.enter_array()) return false;
      out = Json::array();
      bool first = true;
      while (c.next_element(first)) {
        Json v;
        if (!to_tree(c, v)) return false;
        out.push_back(std::move(v));
      }
      return !c.failed();
    }
    case json::Token::object: {
      if (!c.enter_object()) return false;
      out = Json::object();
      bool first = true;
      std::string_view key;
      while (c.next_member(first, key)) {
        std::string k(key);
        Json v;
        if (!to_tree(c, v)) return false;
        out[k] = std::move(v);  // a repeated name: the later value, in the first place
      }
      return !c.failed();
    }
  }
  return false;
}

// A number the tree parser refuses although it is JSON: one beyond the
// double's range (the one-pass reader accepts it; only floating members
// would use its value).
bool has_huge_number(std::string_view t) {
  for (std::size_t i = 0; i < t.size();) {
    if (!(t[i] == '-' || (t[i] >= '0' && t[i] <= '9'))) {
      ++i;
      continue;
    }
    std::size_t k = i;
    while (k < t.size() && std::string_view("0123456789+-.eE").find(t[k]) != std::string_view::npos) ++k;
    const std::string run(t.substr(i, k - i));
    if (std::isinf(std::strtod(run.c_str(), nullptr))) return true;
    i = k;
  }
  return false;
}

void differential(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return;  // the tree parser skips a byte-order mark; we do not
  json::TextCursor c(text, json::ReadOptions{});
  Json mine;
  const bool ours = to_tree(c, mine) && c.at_end();
  auto theirs = json::parse(text);
  if (ours && !theirs) {
    if (has_huge_number(text)) return;
    fail("one-pass reader accepts what the parser refuses", theirs.error());
  }
  if (!ours && theirs) fail("one-pass reader refuses what the parser accepts", c.syntax_error());
  if (ours && json::dump(mine) != json::dump(*theirs)) fail("decoded values differ");
}

template <class T, class Convert>
void stable(std::string_view text, Result<T> (*reader)(std::string_view), Convert convert) {
  auto r = reader(text);
  if (!r) {
    if (r.error().empty()) fail("empty error text");
    return;
  }
  auto converted = convert(std::move(*r));
  using C = decltype(converted);
  const std::string once = json::to_json_text(converted);
  auto back = read_document<C>(once);
  if (!back) fail("written text does not read", back.error());
  if (json::to_json_text(*back) != once) fail("second write differs");
}

template <class T>
void same_from_tree(std::string_view text) {
  auto from_text = read_document<T>(text);
  if (!from_text) return;
  auto tree = json::parse(text);
  if (!tree) return;  // only a number beyond the double's range gets here
  T from_tree{};
  if (auto e = json::read_value(*tree, from_tree)) fail("tree refuses what text accepts", *e);
  if (json::to_json_text(from_tree) != json::to_json_text(*from_text)) fail("tree and text differ");
}

bool has_control_or_dot_segment(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F || c == '\\') return true;
  }
  return s.find("/./") != std::string_view::npos || s.find("/../") != std::string_view::npos ||
         s.ends_with("/.") || s.ends_with("/..") || s.find("//", 8) != std::string_view::npos;
}

void asset(std::string_view text) {
  auto r = read_asset_request(text);
  if (!r) return;
  const std::filesystem::path cache = "/c/dragon_cache";
  auto path = asset_cache_path(*r, cache);
  if (!path) fail("accepted request has no cache path", path.error());
  const auto rel = path->lexically_normal().lexically_relative(cache);
  if (rel.empty() || *rel.begin() == ".." || std::distance(rel.begin(), rel.end()) < 2) fail("path leaves the cache");
  if (path->filename().empty() || path->filename() == "." || path->filename() == "..") fail("no file name");
  auto url = asset_remote_url(*r, "15.12.1", DragonOrigins{"https://dd.test", "https://cd.test"});
  if (!url) fail("accepted request has no address", url.error());
  if (!url->starts_with("https://dd.test/cdn/") && !url->starts_with("https://cd.test/latest/")) fail("origin", *url);
  if (has_control_or_dot_segment(*url)) fail("address changes meaning", *url);
  if (url->find('?') != std::string::npos || url->find('#') != std::string::npos) fail("query in address", *url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto same = [](auto v) { return v; };
  stable(text, deserialize_queue_info_list, same);
  stable(text, deserialize_summoner_spell_info_list, same);
  stable(text, deserialize_item_info_list, same);
  stable(text, deserialize_rune_info_list, same);
  stable(text, deserialize_rune_tree_full_list, [](auto v) { return flatten_rune_trees(v); });
  stable(text, deserialize_champion_abilities, same);
  stable(text, deserialize_item_response, [](ItemResponse v) { return items_from_response(std::move(v)); });
  stable(text, deserialize_spell_response,
         [](SpellResponse v) { return summoner_spells_from_response(std::move(v)); });
  stable(text, deserialize_rune_tree_raw_list,
         [](std::vector<RuneTreeRaw> v) { return rune_trees_from_raw(std::move(v)); });
  stable(text, deserialize_champion_json,
         [](ChampionJson v) { return champion_abilities_from_json(std::move(v)); });
  same_from_tree<std::vector<QueueInfo>>(text);
  same_from_tree<std::vector<RuneTreeFull>>(text);
  same_from_tree<ChampionAbilities>(text);
  asset(text);
  differential(text);
  // The text conversions take any bytes.
  (void)clean_ability_text(text);
  (void)normalize_game_asset_path(text);
  return 0;
}
