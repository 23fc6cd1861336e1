#include "commands/dragon/conversions.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace qm::dragon {
namespace {

AbilitySlot slot_from(std::optional<std::string> icon, std::optional<std::string> name,
                      const std::optional<std::string>& description) {
  AbilitySlot s;
  if (icon) s.icon = normalize_game_asset_path(*icon);
  s.name = std::move(name);
  if (description) s.description = clean_ability_text(*description);
  return s;
}

}  // namespace

std::string clean_ability_text(std::string_view t) {
  // Pass 1. Every mark is ASCII, and ASCII bytes never occur inside a UTF-8
  // sequence, so walking bytes is walking characters here.
  std::string kept;
  kept.reserve(t.size());
  const std::size_t n = t.size();
  auto drop_through = [&](std::string_view closer, std::size_t from) {
    const std::size_t at = t.find(closer, from);
    return at == std::string_view::npos ? n : at + closer.size();
  };
  std::size_t i = 0;
  while (i < n) {
    const std::size_t mark = std::min(t.find_first_of("{@<", i), n);
    kept.append(t, i, mark - i);
    i = mark;
    if (i == n) break;
    const char c = t[i];
    if (c == '{' && i + 1 < n && t[i + 1] == '{') {
      i = drop_through("}}", i + 2);
    } else if (c == '@') {
      i = drop_through("@", i + 1);
    } else if (c == '<') {
      i = drop_through(">", i + 1);
    } else {
      kept += c;  // a single "{"
      ++i;
    }
  }
  // Pass 2: split at white space, join the pieces with one space.
  std::string out;
  out.reserve(kept.size());
  bool pending_space = false;
  std::size_t k = 0;
  while (k < kept.size()) {
    const auto b = static_cast<unsigned char>(kept[k]);
    std::size_t len = 1;
    bool space = b == ' ' || (b >= 0x09 && b <= 0x0D);
    if (b >= 0x80) {
      // A byte that is not UTF-8 is a character of its own, and never white
      // space; it is copied as it came.
      const Utf8Char c = decode_utf8(kept, k, Utf8Broken::keep_bytes);
      space = !c.raw && is_white_space(c.cp);
      len = c.size;
    }
    if (space) {
      pending_space = !out.empty();
      k += len;
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    // Copy the run up to the next byte that may start white space.
    std::size_t end = k + len;
    while (end < kept.size()) {
      const auto e = static_cast<unsigned char>(kept[end]);
      if (e == ' ' || (e >= 0x09 && e <= 0x0D) || e == 0xC2 || e == 0xE1 || e == 0xE2 || e == 0xE3) break;
      ++end;
    }
    out.append(kept, k, end - k);
    k = end;
  }
  return out;
}

std::string normalize_game_asset_path(std::string_view path) {
  static constexpr std::string_view prefix = "lol-game-data/assets/";
  std::string lower = lower_full(path);
  std::size_t start = lower.find_first_not_of('/');
  if (start == std::string::npos) return {};
  std::string_view rest(lower);
  rest.remove_prefix(start);
  if (rest.starts_with(prefix)) rest.remove_prefix(prefix.size());
  return std::string(rest);
}

ChampionAbilities champion_abilities_from_json(ChampionJson&& champion) {
  ChampionAbilities out;
  if (champion.passive) {
    Passive& p = *champion.passive;
    // Presence decides, not content: an empty description still wins.
    const auto& text = p.description ? p.description : p.abilityDescription;
    out.passive = slot_from(std::move(p.abilityIconPath), std::move(p.name), text);
  }
  for (Spell& s : champion.spells) {
    if (s.spellKey.size() != 1) continue;
    AbilitySlot* target = nullptr;
    switch (s.spellKey[0]) {
      case 'q':
      case 'Q':
        target = &out.q;
        break;
      case 'w':
      case 'W':
        target = &out.w;
        break;
      case 'e':
      case 'E':
        target = &out.e;
        break;
      case 'r':
      case 'R':
        target = &out.r;
        break;
      default:
        continue;
    }
    *target = slot_from(std::move(s.abilityIconPath), std::move(s.name), s.description);
  }
  return out;
}

std::optional<ItemInfo> item_info_from_entry(std::string key, ItemEntry&& entry) {
  std::string_view k = key;
  bool negative = false;
  if (!k.empty() && (k[0] == '+' || k[0] == '-')) {
    negative = k[0] == '-';
    k.remove_prefix(1);
  }
  if (k.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (char c : k) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    magnitude = magnitude * 10 + d;
  }
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::int64_t id = 0;
  if (negative) {
    if (magnitude > max + 1) return std::nullopt;
    id = magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  } else {
    if (magnitude > max) return std::nullopt;
    id = static_cast<std::int64_t>(magnitude);
  }
  ItemInfo info;
  info.id = id;
  info.name = std::move(entry.name);
  info.description = std::move(entry.description);
  info.plaintext = std::move(entry.plaintext);
  info.gold_total = entry.gold.total;
  info.gold_base = entry.gold.base;
  info.gold_sell = entry.gold.sell;
  info.purchasable = entry.gold.purchasable;
  return info;
}

std::vector<RuneInfo> flatten_rune_trees(const std::vector<RuneTreeFull>& trees) {
  std::vector<RuneInfo> out;
  for (const RuneTreeFull& tree : trees) {
    out.push_back(RuneInfo{tree.id, tree.icon, tree.name, std::nullopt, std::nullopt});
    for (const auto& row : tree.slots) {
      out.reserve(out.size() + row.size());
      out.insert(out.end(), row.begin(), row.end());
    }
  }
  return out;
}

std::vector<SummonerSpellInfo> summoner_spells_from_response(SpellResponse&& response) {
  std::vector<SummonerSpellInfo> out;
  out.reserve(response.data.entries.size());
  for (auto& [key, e] : response.data.entries) {
    out.push_back(SummonerSpellInfo{std::move(e.key), std::move(e.id), std::move(e.name), std::move(e.description),
                                    std::move(e.modes)});
  }
  return out;
}

std::vector<ItemInfo> items_from_response(ItemResponse&& response) {
  std::vector<ItemInfo> out;
  out.reserve(response.data.entries.size());
  for (auto& [key, entry] : response.data.entries) {
    if (auto info = item_info_from_entry(std::move(key), std::move(entry))) out.push_back(std::move(*info));
  }
  return out;
}

std::vector<RuneTreeFull> rune_trees_from_raw(std::vector<RuneTreeRaw>&& trees) {
  std::vector<RuneTreeFull> out;
  out.reserve(trees.size());
  for (RuneTreeRaw& t : trees) {
    RuneTreeFull full{t.id, std::move(t.name), std::move(t.icon), {}};
    full.slots.reserve(t.slots.size());
    for (RuneSlot& slot : t.slots) {
      std::vector<RuneInfo> row;
      row.reserve(slot.runes.size());
      for (RuneEntry& r : slot.runes) {
        row.push_back(RuneInfo{r.id, std::move(r.icon), std::move(r.name), std::move(r.shortDesc),
                               std::move(r.longDesc)});
      }
      full.slots.push_back(std::move(row));
    }
    out.push_back(std::move(full));
  }
  return out;
}

}  // namespace qm::dragon
