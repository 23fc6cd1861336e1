// Image requests: from the page's JSON to a cache file and an address.
#include "commands/dragon/asset_request.hpp"

#include <gtest/gtest.h>

#include "dispatch/commands.hpp"
#include "support/test_app.hpp"

namespace qm::dragon {
namespace {

const DragonOrigins kOrigins{"https://dd.test", "https://cd.test/"};
const std::filesystem::path kCache = "/cache/dragon_cache";
constexpr std::string_view kVersion = "15.12.1";
constexpr std::string_view kGameData = "https://cd.test/latest/plugins/rcp-be-lol-game-data/global/default/";

struct Mapped {
  std::string path;  // below the cache directory
  std::string url;
};

Result<Mapped> map(std::string_view request_json) {
  auto r = read_asset_request(request_json);
  if (!r) return std::move(r).take_error();
  auto path = asset_cache_path(*r, kCache);
  if (!path) return std::move(path).take_error();
  auto url = asset_remote_url(*r, kVersion, kOrigins);
  if (!url) return std::move(url).take_error();
  return Mapped{path->lexically_relative(kCache).generic_string(), *url};
}

TEST(AssetRequest, EveryKindMapsToItsFileAndAddress) {
  struct Case {
    const char* request;
    const char* path;
    std::string url;
  };
  const Case cases[] = {
      {R"({"type":"ProfileIcon","icon_id":29})", "ddragon/versioned/profileicon/29.png",
       "https://dd.test/cdn/15.12.1/img/profileicon/29.png"},
      {R"({"type":"ProfileIcon","icon_id":-1})", "ddragon/versioned/profileicon/-1.png",
       "https://dd.test/cdn/15.12.1/img/profileicon/-1.png"},
      {R"({"type":"ChampionIcon","champion_key":"MonkeyKing"})", "ddragon/versioned/champion/MonkeyKing.png",
       "https://dd.test/cdn/15.12.1/img/champion/MonkeyKing.png"},
      {R"({"type":"ItemIcon","item_id":3031})", "ddragon/versioned/item/3031.png",
       "https://dd.test/cdn/15.12.1/img/item/3031.png"},
      {R"({"type":"SummonerSpell","spell_key":"SummonerFlash"})", "ddragon/versioned/spell/SummonerFlash.png",
       "https://dd.test/cdn/15.12.1/img/spell/SummonerFlash.png"},
      {R"({"type":"ChampionPassive","filename":"Anivia_P.png"})", "ddragon/versioned/passive/Anivia_P.png",
       "https://dd.test/cdn/15.12.1/img/passive/Anivia_P.png"},
      {R"({"type":"ChampionSpellIcon","filename":"VarusQ.png"})", "ddragon/versioned/spell/VarusQ.png",
       "https://dd.test/cdn/15.12.1/img/spell/VarusQ.png"},
      {R"({"type":"ChampionSplash","champion_key":"Varus","skin_num":3})", "ddragon/static/splash/Varus_3.jpg",
       "https://dd.test/cdn/img/champion/splash/Varus_3.jpg"},
      {R"({"type":"ChampionLoading","champion_key":"Varus","skin_num":0})", "ddragon/static/loading/Varus_0.jpg",
       "https://dd.test/cdn/img/champion/loading/Varus_0.jpg"},
      {R"({"type":"RuneIcon","rune_path":"Domination/Electrocute/Electrocute.png"})",
       "ddragon/static/perk-images/Domination_Electrocute_Electrocute.png",
       "https://dd.test/cdn/img/perk-images/Styles/Domination/Electrocute/Electrocute.png"},
      {R"({"type":"CdRankedEmblem","tier":"GOLD"})", "cdragon/ranked-emblems/gold.png",
       "https://cd.test/latest/plugins/rcp-fe-lol-shared-components/global/default/gold.png"},
      {R"({"type":"CdRankedMiniCrest","tier":"unranked"})", "cdragon/ranked-mini-crests/unranked.svg",
       "https://cd.test/latest/plugins/rcp-fe-lol-static-assets/global/default/images/ranked-mini-crests/"
       "unranked.svg"},
      {R"({"type":"CdChampionIcon","champion_id":110})", "cdragon/champion-icons/110.png",
       std::string(kGameData) + "v1/champion-icons/110.png"},
      {R"({"type":"CdChampionSplash","champion_id":1,"skin_id":1001})", "cdragon/champion-splashes/1_1001.jpg",
       std::string(kGameData) + "v1/champion-splashes/1/1001.jpg"},
      {R"({"type":"CdChampionTile","champion_id":1,"skin_id":1001})", "cdragon/champion-tiles/1_1001.jpg",
       std::string(kGameData) + "v1/champion-tiles/1/1001.jpg"},
      {R"({"type":"CdGameAsset","path":"assets/x/y.png"})", "cdragon/game-asset/assets_x_y.png",
       std::string(kGameData) + "assets/x/y.png"},
      // Leading slashes go; both forms share the file and the address.
      {R"({"type":"CdGameAsset","path":"//assets/x/y.png"})", "cdragon/game-asset/assets_x_y.png",
       std::string(kGameData) + "assets/x/y.png"},
      {R"({"type":"CdGameAsset","path":"v1/perk-images/statmods/statmodsarmoricon.png"})",
       "cdragon/game-asset/v1_perk-images_statmods_statmodsarmoricon.png",
       std::string(kGameData) + "v1/perk-images/statmods/statmodsarmoricon.png"},
      // A spell key X and a spell icon X.png share the file and the address.
      {R"({"type":"SummonerSpell","spell_key":"X"})", "ddragon/versioned/spell/X.png",
       "https://dd.test/cdn/15.12.1/img/spell/X.png"},
      {R"({"type":"ChampionSpellIcon","filename":"X.png"})", "ddragon/versioned/spell/X.png",
       "https://dd.test/cdn/15.12.1/img/spell/X.png"},
      // a/b and a_b share a file while their addresses differ; a "/" in a
      // kind that takes one segment is encoded, not a separator.
      {R"({"type":"RuneIcon","rune_path":"a/b.png"})", "ddragon/static/perk-images/a_b.png",
       "https://dd.test/cdn/img/perk-images/Styles/a/b.png"},
      {R"({"type":"RuneIcon","rune_path":"a_b.png"})", "ddragon/static/perk-images/a_b.png",
       "https://dd.test/cdn/img/perk-images/Styles/a_b.png"},
      {R"({"type":"ChampionIcon","champion_key":"a/b"})", "ddragon/versioned/champion/a_b.png",
       "https://dd.test/cdn/15.12.1/img/champion/a%2Fb.png"},
      // Other texts are percent-encoded in the address and kept in the file name.
      {R"({"type":"ChampionIcon","champion_key":"Kai'Sa ñ?#"})", "ddragon/versioned/champion/Kai'Sa ñ?#.png",
       "https://dd.test/cdn/15.12.1/img/champion/Kai%27Sa%20%C3%B1%3F%23.png"},
      {R"({"type":"CdRankedEmblem","tier":"ΟΔΟΣ"})", "cdragon/ranked-emblems/οδος.png",
       "https://cd.test/latest/plugins/rcp-fe-lol-shared-components/global/default/"
       "%CE%BF%CE%B4%CE%BF%CF%82.png"},
      // Image extensions in any case.
      {R"({"type":"ChampionPassive","filename":"x.JPEG"})", "ddragon/versioned/passive/x.JPEG",
       "https://dd.test/cdn/15.12.1/img/passive/x.JPEG"},
      {R"({"type":"CdGameAsset","path":"a.webp"})", "cdragon/game-asset/a.webp", std::string(kGameData) + "a.webp"},
  };
  for (const auto& c : cases) {
    auto m = map(c.request);
    ASSERT_TRUE(m) << c.request << ": " << m.error();
    EXPECT_EQ(m->path, c.path) << c.request;
    EXPECT_EQ(m->url, c.url) << c.request;
  }
}

TEST(AssetRequest, RefusesTextThatWouldChangeTheAddressOrTheFile) {
  struct Case {
    const char* request;
    const char* error;
  };
  const Case cases[] = {
      {R"({"type":"CdGameAsset","path":"../secret/x.png"})", "`path` has a \".\" or \"..\" segment"},
      {R"({"type":"CdGameAsset","path":"a/../../secret.png"})", "`path` has a \".\" or \"..\" segment"},
      {R"({"type":"CdGameAsset","path":"a/./secret.png"})", "`path` has a \".\" or \"..\" segment"},
      {R"({"type":"CdGameAsset","path":"a//secret.png"})", "`path` has an empty segment"},
      {R"({"type":"CdGameAsset","path":"secret/"})", "`path` has an empty segment"},
      {R"({"type":"CdGameAsset","path":"///"})", "`path` names no file"},
      {R"({"type":"CdGameAsset","path":""})", "`path` names no file"},
      {R"({"type":"CdGameAsset","path":"a\\secret.png"})", "`path` holds a back-slash"},
      {R"({"type":"CdGameAsset","path":"secret.png\u0000.txt"})", "`path` holds a control character"},
      {R"({"type":"RuneIcon","rune_path":"/secret.png"})", "`rune_path` has an empty segment"},
      {R"({"type":"RuneIcon","rune_path":".."})", "`rune_path` has a \".\" or \"..\" segment"},
      {R"({"type":"RuneIcon","rune_path":"secret.txt"})", "`rune_path` must name a .png, .jpg, .jpeg, .svg or .webp"},
      {R"({"type":"ChampionPassive","filename":"secret"})", "`filename` must name a .png"},
      {R"({"type":"ChampionSpellIcon","filename":"secret.png.exe"})", "`filename` must name a .png"},
      {R"({"type":"ChampionSpellIcon","filename":"."})", "`filename` has a \".\" or \"..\" segment"},
      {R"({"type":"ChampionIcon","champion_key":""})", "`champion_key` is empty"},
      {R"({"type":"ChampionIcon","champion_key":".."})", "`champion_key` has a \".\" or \"..\" segment"},
      {R"({"type":"ChampionIcon","champion_key":"secret\r\nHost: x"})", "`champion_key` holds a control character"},
      {R"({"type":"ChampionSplash","champion_key":"secret\u007f","skin_num":1})",
       "`champion_key` holds a control character"},
      {R"({"type":"SummonerSpell","spell_key":"secret\u0085"})", "`spell_key` holds a control character"},
      {R"({"type":"SummonerSpell","spell_key":"a/"})", "`spell_key` has an empty segment"},
      {R"({"type":"CdRankedEmblem","tier":"../SECRET"})", "`tier` has a \".\" or \"..\" segment"},
      {R"({"type":"CdRankedMiniCrest","tier":""})", "`tier` is empty"},
  };
  for (const auto& c : cases) {
    auto r = read_asset_request(std::string_view(c.request));
    ASSERT_FALSE(r) << c.request;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.request << ": " << r.error();
    EXPECT_TRUE(r.error().starts_with("AssetRequest: ")) << r.error();
    EXPECT_EQ(r.error().find("secret"), std::string::npos) << r.error();
    EXPECT_EQ(r.error().find("SECRET"), std::string::npos) << r.error();
  }
}

TEST(AssetRequest, RefusesAnUnusableVersionAndEncodesTheRest) {
  const AssetRequest icon = ProfileIcon{29};
  for (std::string_view v : {"", ".", "..", "15.1\n", "15\\1"}) {
    auto url = asset_remote_url(icon, v, kOrigins);
    ASSERT_FALSE(url) << v;
    EXPECT_TRUE(url.error().starts_with("`version` ")) << url.error();
    EXPECT_FALSE(ddragon_data_url("https://dd.test", v, "item.json"));
  }
  auto url = asset_remote_url(icon, "15.1/../x", kOrigins);
  ASSERT_FALSE(url);  // its ".." segment
  url = asset_remote_url(icon, "lolpatch_7.20", kOrigins);
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(*url, "https://dd.test/cdn/lolpatch_7.20/img/profileicon/29.png");
  url = asset_remote_url(icon, "15?x#y", kOrigins);
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "https://dd.test/cdn/15%3Fx%23y/img/profileicon/29.png");
  // Kinds that do not use the version still check it.
  EXPECT_FALSE(asset_remote_url(CdChampionIcon{1}, "", kOrigins));

  EXPECT_EQ(*ddragon_data_url("https://dd.test/", "15.12.1", "runesReforged.json"),
            "https://dd.test/cdn/15.12.1/data/en_US/runesReforged.json");
  EXPECT_EQ(ddragon_versions_url("https://dd.test"), "https://dd.test/api/versions.json");
  EXPECT_EQ(cdragon_champion_url("https://cd.test", -5), std::string(kGameData) + "v1/champions/-5.json");
}

TEST(AssetRequest, ReadingRules) {
  struct Case {
    const char* request;
    const char* error;  // nullptr: reads
  };
  const Case cases[] = {
      {R"(["ProfileIcon",29])", nullptr},
      {R"(["CdChampionTile",1,1001])", nullptr},
      {R"(["ProfileIcon"])", "ProfileIcon: array form has 1 elements, 2 expected"},
      {R"(["ProfileIcon",29,30])", "ProfileIcon: array form has 3 elements, 2 expected"},
      {R"([])", "AssetRequest: array form has no elements"},
      {R"([29])", "AssetRequest: array form: expected a kind name, found an integer"},
      {R"({"icon_id":29,"type":"ProfileIcon"})", nullptr},  // "type" at any position
      {R"({"type":"ChampionIcon","champion_key":"Varus","skin_id":3})", nullptr},  // other members ignored
      {R"({"type":"profileIcon","icon_id":29})",
       "AssetRequest.type: not a known kind; expected one of ProfileIcon, ChampionIcon, ItemIcon, SummonerSpell, "
       "ChampionPassive, ChampionSpellIcon, ChampionSplash, ChampionLoading, RuneIcon, CdRankedEmblem, "
       "CdRankedMiniCrest, CdChampionIcon, CdChampionSplash, CdChampionTile, CdGameAsset"},
      {R"({"icon_id":29})", "AssetRequest: missing required member `type`"},
      {R"({"type":"ProfileIcon","type":"ProfileIcon","icon_id":29})", "repeated member `type`"},
      {R"({"type":7,"icon_id":29})", "AssetRequest.type: expected a string, found an integer"},
      {R"({"type":"ProfileIcon"})", "ProfileIcon: missing required member `icon_id`"},
      {R"({"type":"ProfileIcon","icon_id":29,"icon_id":30})", "repeated member `icon_id`"},
      {R"({"type":"ProfileIcon","icon_id":"29"})",
       "ProfileIcon.icon_id: expected a signed 64-bit integer, found a string"},
      {R"({"type":"ProfileIcon","icon_id":29.0})", "found a number with a fraction or exponent"},
      {R"({"type":"ProfileIcon","icon_id":null})", "found null"},
      {R"({"type":"ChampionSplash","champion_key":"A","skin_num":2147483647})", nullptr},
      {R"({"type":"ChampionSplash","champion_key":"A","skin_num":2147483648})",
       "ChampionSplash.skin_num: expected a signed 32-bit integer, found an integer out of range"},
      {R"({"type":"ChampionSplash","champion_key":"A","skin_num":-2147483649})", "found an integer out of range"},
      {R"("ProfileIcon")", "AssetRequest: expected an object or an array, found a string"},
      {"null", "AssetRequest: expected an object or an array, found null"},
  };
  for (const auto& c : cases) {
    auto r = read_asset_request(std::string_view(c.request));
    if (!c.error) {
      EXPECT_TRUE(r) << c.request << ": " << r.error();
      continue;
    }
    ASSERT_FALSE(r) << c.request;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.request << ": " << r.error();
    // The dispatcher's arguments arrive as a tree: the same rules, except
    // that a tree no longer shows a repeated member.
    auto tree = json::parse(c.request);
    ASSERT_TRUE(tree);
    auto t = read_asset_request(*tree);
    if (std::string_view(c.error).starts_with("repeated")) continue;
    ASSERT_FALSE(t) << c.request;
    EXPECT_NE(t.error().find(c.error), std::string::npos) << c.request << ": " << t.error();
  }
}

TEST(AssetRequest, AsTheDispatchersArgument) {
  test::TestApp app;
  auto get = [&](const char* args) {
    const Json payload = *json::parse(args);
    Args a(app, "dd_get_asset", payload);
    return a.get<AssetRequest>("asset");
  };
  auto r = get(R"({"asset":{"type":"CdGameAsset","path":"/assets/x.png"}})");
  ASSERT_TRUE(std::holds_alternative<CdGameAsset>(r));
  EXPECT_EQ(std::get<CdGameAsset>(r).path, "/assets/x.png");
  try {
    get(R"({"asset":{"type":"CdGameAsset","path":"../x.png"}})");
    FAIL() << "refused requests do not reach the command";
  } catch (const ArgError& e) {
    EXPECT_EQ(std::string(e.what()),
              "invalid args `asset` for command `dd_get_asset`: AssetRequest: `path` has a \".\" or \"..\" segment");
  }
}

TEST(AssetRequest, FlattenCacheName) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a/b\\c", "a_b_c"},
      {"//a/./../b//", "a_b"},
      {"../x/./y//z", "x_y_z"},
      {"/lol-game-data/assets/A.png", "lol-game-data_assets_A.png"},
      // Only empty, "." and ".." pieces go; everything else passes unchanged.
      {"a/.../b", "a_..._b"},
      {".hidden", ".hidden"},
      {"A b:c?.png", "A b:c?.png"},
      {"x.png", "x.png"},
      {"", ""},
      {"/", ""},
      {"\\", ""},
      {".", ""},
      {"../..", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(flatten_cache_name(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qm::dragon
