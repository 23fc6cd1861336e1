#pragma once
// Typed image requests: the page names the image it wants, and each request
// maps to one file in the static-data cache and one address on Data Dragon or
// CommunityDragon.
//
// Text from the page (and the game version, which comes from a download)
// never changes what an address or a path means: control characters,
// back-slashes and empty, "." or ".." segments are refused, every segment is
// percent-encoded, and "/" separates segments only in the kinds that take a
// path (RuneIcon, CdGameAsset). Kinds whose member carries its own file
// extension take only image extensions. Real inputs come out unchanged.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "json/record.hpp"

namespace qm::dragon {

// Kinds 0 to 5 depend on the game version.
struct ProfileIcon {
  std::int64_t icon_id = 0;
};
struct ChampionIcon {
  std::string champion_key;
};
struct ItemIcon {
  std::int64_t item_id = 0;
};
struct SummonerSpell {
  std::string spell_key;  // the image name without ".png"
};
struct ChampionPassive {
  std::string filename;
};
struct ChampionSpellIcon {
  std::string filename;
};
struct ChampionSplash {
  std::string champion_key;
  std::int32_t skin_num = 0;
};
struct ChampionLoading {
  std::string champion_key;
  std::int32_t skin_num = 0;
};
struct RuneIcon {
  std::string rune_path;  // without its leading "perk-images/Styles/"
};
struct CdRankedEmblem {
  std::string tier;  // any case
};
struct CdRankedMiniCrest {
  std::string tier;
};
struct CdChampionIcon {
  std::int64_t champion_id = 0;
};
struct CdChampionSplash {
  std::int64_t champion_id = 0;
  std::int64_t skin_id = 0;
};
struct CdChampionTile {
  std::int64_t champion_id = 0;
  std::int64_t skin_id = 0;
};
struct CdGameAsset {
  std::string path;  // below the game-data plug-in's default folder; leading "/" allowed
};

using AssetRequest =
    std::variant<ProfileIcon, ChampionIcon, ItemIcon, SummonerSpell, ChampionPassive, ChampionSpellIcon,
                 ChampionSplash, ChampionLoading, RuneIcon, CdRankedEmblem, CdRankedMiniCrest, CdChampionIcon,
                 CdChampionSplash, CdChampionTile, CdGameAsset>;

// The two origins (https, no trailing "/"): the `ddragon_base_url` and
// `cdragon_base_url` settings, which start-up puts into the cache state's
// Upstreams.
struct DragonOrigins {
  std::string ddragon;
  std::string cdragon;
};

// The request from the JSON value of the "asset" argument, or from its text.
// Refused: anything the reading rules refuse, and the unsafe texts above.
Result<AssetRequest> read_asset_request(const Json& value);
Result<AssetRequest> read_asset_request(std::string_view text);

// Why a request cannot be mapped safely, or nothing.
std::optional<std::string> check_asset_request(const AssetRequest& request);

// cache_dir / the kind's directory / one file name.
Result<std::filesystem::path> asset_cache_path(const AssetRequest& request, const std::filesystem::path& cache_dir);

// The absolute address of the image; `version` is the current Data Dragon
// version (used by kinds 0 to 5 only, but checked for every kind).
Result<std::string> asset_remote_url(const AssetRequest& request, std::string_view version,
                                     const DragonOrigins& origins);

// One file name from a text: "/" and "\" split it, empty, "." and ".." pieces
// are dropped, the rest is joined with "_".
std::string flatten_cache_name(std::string_view text);

// The upstream documents' addresses. The version is checked and encoded as
// one segment; an unusable one is refused.
std::string ddragon_versions_url(std::string_view ddragon_origin);
Result<std::string> ddragon_data_url(std::string_view ddragon_origin, std::string_view version,
                                     std::string_view file_name);
std::string cdragon_champion_url(std::string_view cdragon_origin, std::int64_t champion_id);

}  // namespace qm::dragon

namespace qm::json {

#define QM_ASSET_KIND(Kind, ...)                                        \
  template <>                                                           \
  struct Record<dragon::Kind> {                                         \
    using T = dragon::Kind;                                             \
    static constexpr std::string_view name = #Kind;                     \
    static constexpr bool exact_array = true;                           \
    static constexpr auto fields = std::make_tuple(__VA_ARGS__);        \
  };

QM_ASSET_KIND(ProfileIcon, required("icon_id", &T::icon_id))
QM_ASSET_KIND(ChampionIcon, required("champion_key", &T::champion_key))
QM_ASSET_KIND(ItemIcon, required("item_id", &T::item_id))
QM_ASSET_KIND(SummonerSpell, required("spell_key", &T::spell_key))
QM_ASSET_KIND(ChampionPassive, required("filename", &T::filename))
QM_ASSET_KIND(ChampionSpellIcon, required("filename", &T::filename))
QM_ASSET_KIND(ChampionSplash, required("champion_key", &T::champion_key), required("skin_num", &T::skin_num))
QM_ASSET_KIND(ChampionLoading, required("champion_key", &T::champion_key), required("skin_num", &T::skin_num))
QM_ASSET_KIND(RuneIcon, required("rune_path", &T::rune_path))
QM_ASSET_KIND(CdRankedEmblem, required("tier", &T::tier))
QM_ASSET_KIND(CdRankedMiniCrest, required("tier", &T::tier))
QM_ASSET_KIND(CdChampionIcon, required("champion_id", &T::champion_id))
QM_ASSET_KIND(CdChampionSplash, required("champion_id", &T::champion_id), required("skin_id", &T::skin_id))
QM_ASSET_KIND(CdChampionTile, required("champion_id", &T::champion_id), required("skin_id", &T::skin_id))
QM_ASSET_KIND(CdGameAsset, required("path", &T::path))

#undef QM_ASSET_KIND

template <>
struct Tagged<dragon::AssetRequest> {
  static constexpr std::string_view name = "AssetRequest";
  static constexpr std::string_view tag = "type";
  static std::optional<std::string> check(const dragon::AssetRequest& r) { return dragon::check_asset_request(r); }
};

}  // namespace qm::json
