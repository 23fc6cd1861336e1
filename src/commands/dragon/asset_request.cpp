#include "commands/dragon/asset_request.hpp"

#include <array>

#include "base/unicode.hpp"
#include "base/url.hpp"

namespace qm::dragon {
namespace {

constexpr std::string_view kCdGameData = "/latest/plugins/rcp-be-lol-game-data/global/default/";

enum class Shape {
  segment,  // one path segment: a "/" in it is encoded, never a separator
  path,     // segments separated by "/"
};

// Refuses what could make a text mean another address or another file. The
// message names the member, never its value.
std::optional<std::string> check_text(std::string_view member, std::string_view v) {
  auto fail = [&](std::string_view what) { return "`" + std::string(member) + "` " + std::string(what); };
  if (v.empty()) return fail("is empty");
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto c = static_cast<unsigned char>(v[i]);
    const bool c1 = c == 0xC2 && i + 1 < v.size() && static_cast<unsigned char>(v[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(v[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) return fail("holds a control character");
    if (c == '\\') return fail("holds a back-slash");
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = v.find('/', start);
    const std::string_view seg = v.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (seg.empty()) return fail("has an empty segment");
    if (seg == "." || seg == "..") return fail("has a \".\" or \"..\" segment");
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> check_image_name(std::string_view member, std::string_view v) {
  static constexpr std::array<std::string_view, 5> extensions = {".png", ".jpg", ".jpeg", ".svg", ".webp"};
  const std::string_view last = v.substr(v.rfind('/') + 1);
  const std::size_t dot = last.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext(last.substr(dot));
    for (char& c : ext) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (auto e : extensions) {
      if (ext == e) return std::nullopt;
    }
  }
  return "`" + std::string(member) + "` must name a .png, .jpg, .jpeg, .svg or .webp image";
}

std::string_view strip_leading_slashes(std::string_view v) {
  const std::size_t at = v.find_first_not_of('/');
  return at == std::string_view::npos ? std::string_view() : v.substr(at);
}

std::string encoded(std::string_view v, Shape shape) {
  if (shape == Shape::segment) return encode_url_component(v);
  std::string out;
  out.reserve(v.size());
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = v.find('/', start);
    out += encode_url_component(v.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    out += '/';
    start = end + 1;
  }
  return out;
}

std::string_view trimmed_origin(std::string_view origin) {
  while (!origin.empty() && origin.back() == '/') origin.remove_suffix(1);
  return origin;
}

std::optional<std::string> check_version(std::string_view version) { return check_text("version", version); }

// Where one request lives: the cache directory, the file name, and the
// address's origin and path.
struct Target {
  std::string_view dir;
  std::string file;
  bool cdragon = false;
  std::string path;
};

std::string num(std::int64_t v) { return std::to_string(v); }

// The text members as the mapping uses them (a lower-cased tier, a game-asset
// path without its leading "/"), checked.
struct Checked {
  std::string text;
  std::optional<std::string> error;
};

Checked checked(std::string_view member, std::string text, bool image_name) {
  auto error = check_text(member, text);
  if (!error && image_name) error = check_image_name(member, text);
  return Checked{std::move(text), std::move(error)};
}

struct Mapper {
  std::string_view version;  // already encoded

  Result<Target> operator()(const ProfileIcon& r) const {
    return Target{"ddragon/versioned/profileicon", num(r.icon_id) + ".png", false,
                  "/cdn/" + std::string(version) + "/img/profileicon/" + num(r.icon_id) + ".png"};
  }
  Result<Target> operator()(const ChampionIcon& r) const {
    auto c = checked("champion_key", r.champion_key, false);
    if (c.error) return err(*c.error);
    return Target{"ddragon/versioned/champion", flatten_cache_name(c.text) + ".png", false,
                  "/cdn/" + std::string(version) + "/img/champion/" + encoded(c.text, Shape::segment) + ".png"};
  }
  Result<Target> operator()(const ItemIcon& r) const {
    return Target{"ddragon/versioned/item", num(r.item_id) + ".png", false,
                  "/cdn/" + std::string(version) + "/img/item/" + num(r.item_id) + ".png"};
  }
  Result<Target> operator()(const SummonerSpell& r) const {
    auto c = checked("spell_key", r.spell_key, false);
    if (c.error) return err(*c.error);
    return Target{"ddragon/versioned/spell", flatten_cache_name(c.text) + ".png", false,
                  "/cdn/" + std::string(version) + "/img/spell/" + encoded(c.text, Shape::segment) + ".png"};
  }
  Result<Target> operator()(const ChampionPassive& r) const {
    auto c = checked("filename", r.filename, true);
    if (c.error) return err(*c.error);
    return Target{"ddragon/versioned/passive", flatten_cache_name(c.text), false,
                  "/cdn/" + std::string(version) + "/img/passive/" + encoded(c.text, Shape::segment)};
  }
  Result<Target> operator()(const ChampionSpellIcon& r) const {
    auto c = checked("filename", r.filename, true);
    if (c.error) return err(*c.error);
    return Target{"ddragon/versioned/spell", flatten_cache_name(c.text), false,
                  "/cdn/" + std::string(version) + "/img/spell/" + encoded(c.text, Shape::segment)};
  }
  Result<Target> operator()(const ChampionSplash& r) const { return splash(r.champion_key, r.skin_num, "splash"); }
  Result<Target> operator()(const ChampionLoading& r) const { return splash(r.champion_key, r.skin_num, "loading"); }
  Result<Target> operator()(const RuneIcon& r) const {
    auto c = checked("rune_path", r.rune_path, true);
    if (c.error) return err(*c.error);
    return Target{"ddragon/static/perk-images", flatten_cache_name(c.text), false,
                  "/cdn/img/perk-images/Styles/" + encoded(c.text, Shape::path)};
  }
  Result<Target> operator()(const CdRankedEmblem& r) const {
    auto c = checked("tier", lower_full(r.tier), false);
    if (c.error) return err(*c.error);
    return Target{"cdragon/ranked-emblems", flatten_cache_name(c.text) + ".png", true,
                  "/latest/plugins/rcp-fe-lol-shared-components/global/default/" + encoded(c.text, Shape::segment) +
                      ".png"};
  }
  Result<Target> operator()(const CdRankedMiniCrest& r) const {
    auto c = checked("tier", lower_full(r.tier), false);
    if (c.error) return err(*c.error);
    return Target{"cdragon/ranked-mini-crests", flatten_cache_name(c.text) + ".svg", true,
                  "/latest/plugins/rcp-fe-lol-static-assets/global/default/images/ranked-mini-crests/" +
                      encoded(c.text, Shape::segment) + ".svg"};
  }
  Result<Target> operator()(const CdChampionIcon& r) const {
    return Target{"cdragon/champion-icons", num(r.champion_id) + ".png", true,
                  std::string(kCdGameData) + "v1/champion-icons/" + num(r.champion_id) + ".png"};
  }
  Result<Target> operator()(const CdChampionSplash& r) const {
    return Target{"cdragon/champion-splashes", num(r.champion_id) + "_" + num(r.skin_id) + ".jpg", true,
                  std::string(kCdGameData) + "v1/champion-splashes/" + num(r.champion_id) + "/" + num(r.skin_id) +
                      ".jpg"};
  }
  Result<Target> operator()(const CdChampionTile& r) const {
    return Target{"cdragon/champion-tiles", num(r.champion_id) + "_" + num(r.skin_id) + ".jpg", true,
                  std::string(kCdGameData) + "v1/champion-tiles/" + num(r.champion_id) + "/" + num(r.skin_id) +
                      ".jpg"};
  }
  Result<Target> operator()(const CdGameAsset& r) const {
    const std::string_view rest = strip_leading_slashes(r.path);
    if (rest.empty()) return err("`path` names no file");
    auto c = checked("path", std::string(rest), true);
    if (c.error) return err(*c.error);
    return Target{"cdragon/game-asset", flatten_cache_name(c.text), true,
                  std::string(kCdGameData) + encoded(c.text, Shape::path)};
  }

  Result<Target> splash(const std::string& key, std::int32_t skin, std::string_view folder) const {
    auto c = checked("champion_key", key, false);
    if (c.error) return err(*c.error);
    const std::string skin_text = std::to_string(skin);
    return Target{folder == "splash" ? "ddragon/static/splash" : "ddragon/static/loading",
                  flatten_cache_name(c.text) + "_" + skin_text + ".jpg", false,
                  "/cdn/img/champion/" + std::string(folder) + "/" + encoded(c.text, Shape::segment) + "_" +
                      skin_text + ".jpg"};
  }
};

Result<Target> map_request(const AssetRequest& request, std::string_view encoded_version) {
  auto t = std::visit(Mapper{encoded_version}, request);
  // With every segment checked, no flattened name can be empty; the test
  // stays so that a request can never name the kind's folder itself.
  if (t && t->file.empty()) return err("the request names no file");
  return t;
}

Result<AssetRequest> read_as(const Json& value) {
  AssetRequest out;
  if (auto e = json::read_value(value, out)) return err(std::move(*e));
  return out;
}

}  // namespace

std::optional<std::string> check_asset_request(const AssetRequest& request) {
  auto t = map_request(request, "");
  if (!t) return t.error();
  return std::nullopt;
}

Result<AssetRequest> read_asset_request(const Json& value) { return read_as(value); }

Result<AssetRequest> read_asset_request(std::string_view text) {
  return json::read_text<AssetRequest>(text, json::ReadOptions{json::default_max_depth, true});
}

Result<std::filesystem::path> asset_cache_path(const AssetRequest& request, const std::filesystem::path& cache_dir) {
  auto t = map_request(request, "");
  if (!t) return std::move(t).take_error();
  return cache_dir / std::filesystem::path(t->dir) / std::filesystem::path(t->file);
}

Result<std::string> asset_remote_url(const AssetRequest& request, std::string_view version,
                                     const DragonOrigins& origins) {
  if (auto e = check_version(version)) return err(*e);
  auto t = map_request(request, encode_url_component(version));
  if (!t) return std::move(t).take_error();
  return std::string(trimmed_origin(t->cdragon ? origins.cdragon : origins.ddragon)) + t->path;
}

std::string flatten_cache_name(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    if (!piece.empty() && piece != "." && piece != "..") {
      if (!out.empty()) out += '_';
      out.append(piece);
    }
    start = end + 1;
  }
  return out;
}

std::string ddragon_versions_url(std::string_view ddragon_origin) {
  return std::string(trimmed_origin(ddragon_origin)) + "/api/versions.json";
}

Result<std::string> ddragon_data_url(std::string_view ddragon_origin, std::string_view version,
                                     std::string_view file_name) {
  if (auto e = check_version(version)) return err(*e);
  return std::string(trimmed_origin(ddragon_origin)) + "/cdn/" + encode_url_component(version) + "/data/en_US/" +
         encode_url_component(file_name);
}

std::string cdragon_champion_url(std::string_view cdragon_origin, std::int64_t champion_id) {
  return std::string(trimmed_origin(cdragon_origin)) + std::string(kCdGameData) + "v1/champions/" +
         std::to_string(champion_id) + ".json";
}

}  // namespace qm::dragon
