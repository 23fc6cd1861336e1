// dd_get_asset through the stdio host against the simulated Data Dragon and
// CommunityDragon: every kind, hits, faults, simultaneous equal requests,
// refusals, and the versioned images across a version change.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "dragon_support.hpp"

namespace qm {
namespace {

using test::error_of;
using test::Headless;
using test::ok;
using test::Peersim;
using test::read_file;
using test::write_file;

const std::string png_signature = "\x89PNG\r\n\x1a\n";
const std::string game_data = "/latest/plugins/rcp-be-lol-game-data/global/default/";

Json asset(Json request) { return Json{{"asset", std::move(request)}}; }

std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

class DdAssets : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim = new Peersim({"--peer", "ddragon", "--peer", "cdragon", "--peer", "riot_docs", "--peer", "analytics",
                       "--quiet"});
  }
  static void TearDownTestSuite() {
    delete sim;
    sim = nullptr;
  }
  void SetUp() override { sim->clear(); }
  std::size_t requests(std::string_view peer, std::string_view path) {
    return test::count_requests(*sim, peer, path);
  }
  static Peersim* sim;
};
Peersim* DdAssets::sim = nullptr;

struct Kind {
  Json request;
  const char* file;  // below dragon_cache
  const char* peer;
  std::string path;  // what is asked upstream
};

const Kind kinds[] = {
    {{{"type", "ProfileIcon"}, {"icon_id", 29}}, "ddragon/versioned/profileicon/29.png", "ddragon",
     "/cdn/15.12.1/img/profileicon/29.png"},
    {{{"type", "ChampionIcon"}, {"champion_key", "Ahri"}}, "ddragon/versioned/champion/Ahri.png", "ddragon",
     "/cdn/15.12.1/img/champion/Ahri.png"},
    {{{"type", "ItemIcon"}, {"item_id", 1001}}, "ddragon/versioned/item/1001.png", "ddragon",
     "/cdn/15.12.1/img/item/1001.png"},
    {{{"type", "SummonerSpell"}, {"spell_key", "SummonerFlash"}}, "ddragon/versioned/spell/SummonerFlash.png", "ddragon",
     "/cdn/15.12.1/img/spell/SummonerFlash.png"},
    {{{"type", "ChampionPassive"}, {"filename", "Ahri_SoulEater2.png"}}, "ddragon/versioned/passive/Ahri_SoulEater2.png",
     "ddragon", "/cdn/15.12.1/img/passive/Ahri_SoulEater2.png"},
    {{{"type", "ChampionSpellIcon"}, {"filename", "AhriQ.png"}}, "ddragon/versioned/spell/AhriQ.png", "ddragon",
     "/cdn/15.12.1/img/spell/AhriQ.png"},
    {{{"type", "ChampionSplash"}, {"champion_key", "Ahri"}, {"skin_num", 0}}, "ddragon/static/splash/Ahri_0.jpg",
     "ddragon", "/cdn/img/champion/splash/Ahri_0.jpg"},
    {{{"type", "ChampionLoading"}, {"champion_key", "Ahri"}, {"skin_num", 1}}, "ddragon/static/loading/Ahri_1.jpg",
     "ddragon", "/cdn/img/champion/loading/Ahri_1.jpg"},
    {{{"type", "RuneIcon"}, {"rune_path", "Domination/Electrocute/Electrocute.png"}},
     "ddragon/static/perk-images/Domination_Electrocute_Electrocute.png", "ddragon",
     "/cdn/img/perk-images/Styles/Domination/Electrocute/Electrocute.png"},
    {{{"type", "CdRankedEmblem"}, {"tier", "GOLD"}}, "cdragon/ranked-emblems/gold.png", "cdragon",
     "/latest/plugins/rcp-fe-lol-shared-components/global/default/gold.png"},
    {{{"type", "CdRankedMiniCrest"}, {"tier", "unranked"}}, "cdragon/ranked-mini-crests/unranked.svg", "cdragon",
     "/latest/plugins/rcp-fe-lol-static-assets/global/default/images/ranked-mini-crests/unranked.svg"},
    {{{"type", "CdChampionIcon"}, {"champion_id", 110}}, "cdragon/champion-icons/110.png", "cdragon",
     game_data + "v1/champion-icons/110.png"},
    {{{"type", "CdChampionSplash"}, {"champion_id", 1}, {"skin_id", 1001}}, "cdragon/champion-splashes/1_1001.jpg",
     "cdragon", game_data + "v1/champion-splashes/1/1001.jpg"},
    {{{"type", "CdChampionTile"}, {"champion_id", 1}, {"skin_id", 1001}}, "cdragon/champion-tiles/1_1001.jpg",
     "cdragon", game_data + "v1/champion-tiles/1/1001.jpg"},
    {{{"type", "CdGameAsset"}, {"path", "/assets/characters/varus/hud/icons2d/varusq.png"}},
     "cdragon/game-asset/assets_characters_varus_hud_icons2d_varusq.png", "cdragon",
     game_data + "assets/characters/varus/hud/icons2d/varusq.png"},
};

TEST_F(DdAssets, EachKindIsFetchedOnceAndThenServedFromTheCache) {
  Headless h(*sim);
  for (const auto& k : kinds) {
    Json a = h.call("dd_get_asset", asset(k.request));
    ASSERT_TRUE(ok(a)) << k.file << ": " << error_of(a);
    EXPECT_EQ(a["value"], (h.cache_dir() / k.file).string());
    // The made-up image names the path it was asked for.
    EXPECT_EQ(read_file(h.cache_dir() / k.file).rfind(png_signature + k.path + "\n", 0), 0u) << k.file;
    EXPECT_EQ(requests(k.peer, k.path), 1u) << k.path;
  }
  std::vector<std::pair<std::string, Json>> again;
  for (const auto& k : kinds) again.emplace_back("dd_get_asset", asset(k.request));
  const auto before = sim->requests().size();
  for (const auto& a : h.calls(again)) ASSERT_TRUE(ok(a)) << error_of(a);
  EXPECT_EQ(sim->requests().size(), before) << "hits send nothing";
  EXPECT_TRUE(test::temp_files(h.cache_dir()).empty());
}

TEST_F(DdAssets, UpstreamFaultsFailAndLeaveNothingBehind) {
  Headless h(*sim, test::analytics_settings(*sim));
  h.call("telemetry_set_install_id", {{"id", "install-assets"}});
  const std::string path = "/cdn/15.12.1/img/item/3153.png";
  const std::string url = sim->url("ddragon") + path;
  const Json request = asset({{"type", "ItemIcon"}, {"item_id", 3153}});
  const auto file = h.cache_dir() / "ddragon/versioned/item/3153.png";
  struct Case {
    const char* name;
    Json rule;
    std::string error;  // whole text, or its start when it ends in ": "
  };
  const Case cases[] = {
      {"404 with HTML", {{"status", 404}, {"body", "<html>Not Found</html>"}}, "Asset fetch returned 404 Not Found: " + url},
      {"500", {{"status", 500}, {"body", "x"}}, "Asset fetch returned 500 Internal Server Error: " + url},
      {"unknown status", {{"status", 599}, {"body", "x"}}, "Asset fetch returned 599 <unknown status code>: " + url},
      {"204", {{"status", 204}}, "Asset fetch returned an empty body: " + url},
      {"200 with nothing", {{"status", 200}, {"body", ""}}, "Asset fetch returned an empty body: " + url},
      {"truncated", {{"fault", "close_mid_body"}}, "Failed to read asset bytes: "},
      {"redirect to http", {{"status", 301}, {"headers", {{"Location", "http://127.0.0.1:1/x.png"}}}},
       "Failed to fetch asset " + url + ": "},
  };
  ASSERT_TRUE(ok(h.call("dd_get_version")));
  std::size_t gets = 0;
  for (const auto& c : cases) {
    sim->clear();
    Json rule = c.rule;
    rule["peer"] = "ddragon";
    rule["path"] = path;
    rule["times"] = 1;
    sim->script(rule);
    Json a = h.call("dd_get_asset", request);
    ASSERT_FALSE(ok(a)) << c.name;
    if (c.error.ends_with(": ")) {
      EXPECT_EQ(error_of(a).rfind(c.error, 0), 0u) << c.name << ": " << error_of(a);
    } else {
      EXPECT_EQ(error_of(a), c.error) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
    EXPECT_EQ(requests("ddragon", path), 1u) << c.name << ": no retry";
    ++gets;
  }
  // The refused redirect is reported too. Reports travel on their own
  // thread: the earlier cases' may be all that has arrived so far.
  EXPECT_TRUE(test::wait_for_report_starting(*sim, "dd_get_asset", "Failed to fetch asset "));

  // A redirect to https is followed; the final answer is the file.
  sim->clear();
  sim->script({{"peer", "ddragon"}, {"path", path}, {"status", 302},
               {"headers", {{"Location", sim->url("ddragon") + "/cdn/15.12.1/img/item/3153-moved.png"}}}});
  Json moved = h.call("dd_get_asset", request);
  ASSERT_TRUE(ok(moved)) << error_of(moved);
  EXPECT_EQ(read_file(file).rfind(png_signature + "/cdn/15.12.1/img/item/3153-moved.png\n", 0), 0u);

  // A file left empty (by hand, or by an older program) is fetched again.
  sim->clear();
  write_file(file, "");
  Json refilled = h.call("dd_get_asset", request);
  ASSERT_TRUE(ok(refilled)) << error_of(refilled);
  EXPECT_EQ(requests("ddragon", path), 1u);
  EXPECT_FALSE(read_file(file).empty());
  EXPECT_TRUE(test::temp_files(h.cache_dir()).empty());
}

TEST_F(DdAssets, TwoEqualRequestsAtOnceEndInOneWholeFile) {
  Headless h(*sim);
  ASSERT_TRUE(ok(h.call("dd_get_version")));
  std::string body = png_signature;
  while (body.size() < (std::size_t{1} << 20)) body += "one megabyte of image ";
  const std::string path = "/cdn/15.12.1/img/profileicon/7.png";
  // Both downloads are held at the host until both have asked: they are
  // under way at the same time.
  auto both = sim->hold({{"peer", "ddragon"}, {"path", path}, {"body_base64", base64(body)}});
  const Json request = asset({{"type", "ProfileIcon"}, {"icon_id", 7}});
  const long first = h.send("dd_get_asset", request);
  const long second = h.send("dd_get_asset", request);
  ASSERT_TRUE(sim->wait_for_requests("ddragon", path, 2));
  EXPECT_EQ(both.release(true), 2);
  auto answers = h.collect({first, second});
  for (const auto& a : answers) ASSERT_TRUE(ok(a)) << error_of(a);
  EXPECT_EQ(answers[0]["value"], answers[1]["value"]);
  EXPECT_EQ(read_file(answers[0]["value"].get<std::string>()), body);
  EXPECT_EQ(requests("ddragon", path), 2u) << "equal requests are not merged";
  EXPECT_TRUE(test::temp_files(h.cache_dir()).empty());
}

TEST_F(DdAssets, RefusedRequestsSendNothingAndAreNotReported) {
  Headless h(*sim, test::analytics_settings(*sim));
  h.call("telemetry_set_install_id", {{"id", "install-refusals"}});
  const Json refused[] = {
      Json::object(),
      {{"asset", {{"type", "profileicon"}, {"icon_id", 29}}}},
      {{"asset", {{"icon_id", 29}}}},
      {{"asset", {{"type", "ProfileIcon"}, {"icon_id", "29"}}}},
      {{"asset", {{"type", "ProfileIcon"}, {"icon_id", 29.0}}}},
      {{"asset", {{"type", "ChampionSplash"}, {"champion_key", "Ahri"}, {"skin_num", 2147483648LL}}}},
      {{"asset", {{"type", "ChampionPassive"}, {"filename", "../../version.txt"}}}},
      {{"asset", {{"type", "CdGameAsset"}, {"path", "assets/../../../x.png"}}}},
      {{"asset", "ProfileIcon"}},
  };
  for (const auto& args : refused) {
    Json a = h.call("dd_get_asset", args);
    ASSERT_FALSE(ok(a)) << json::dump(args);
    EXPECT_EQ(error_of(a).rfind("invalid args `asset` for command `dd_get_asset`: ", 0), 0u) << error_of(a);
  }
  EXPECT_TRUE(sim->requests("ddragon").empty()) << "not even the version was asked for";
  EXPECT_TRUE(sim->requests("cdragon").empty());
  EXPECT_TRUE(test::settled_reports(*sim, h).empty());
}

TEST_F(DdAssets, VersionedImagesGoWithTheVersionAndAnOvertakenDownloadIsDropped) {
  Headless h(*sim);
  const Json icon = asset({{"type", "ProfileIcon"}, {"icon_id", 29}});
  const Json splash = asset({{"type", "ChampionSplash"}, {"champion_key", "Ahri"}, {"skin_num", 0}});
  ASSERT_TRUE(ok(h.call("dd_get_asset", icon)));
  ASSERT_TRUE(ok(h.call("dd_get_asset", splash)));

  // A download under 15.12.1 still on its way when the version moves on:
  // the simulated host holds it until the check has answered.
  auto image = sim->hold({{"peer", "ddragon"}, {"path", "/cdn/15.12.1/img/item/1001.png"}});
  sim->script({{"peer", "ddragon"}, {"path", "/api/versions.json"}, {"json", {"15.13.1", "15.12.1"}}});
  const long download = h.send("dd_get_asset", asset({{"type", "ItemIcon"}, {"item_id", 1001}}));
  // The download has begun (the simulated host logs a request on arrival)
  // before the version moves on.
  ASSERT_TRUE(sim->wait_for_requests("ddragon", "/cdn/15.12.1/img/item/1001.png"));
  auto check = h.call("dd_check_update");
  EXPECT_EQ(check["value"], true);
  EXPECT_EQ(image.release(), 1);
  auto answers = h.collect({download});
  ASSERT_FALSE(ok(answers[0]));
  EXPECT_EQ(error_of(answers[0]).rfind("Asset write dropped: ", 0), 0u) << error_of(answers[0]);
  EXPECT_FALSE(std::filesystem::exists(h.cache_dir() / "ddragon/versioned/item/1001.png"));
  EXPECT_FALSE(std::filesystem::exists(h.cache_dir() / "ddragon/versioned/profileicon/29.png"));
  EXPECT_TRUE(std::filesystem::exists(h.cache_dir() / "ddragon/static/splash/Ahri_0.jpg"));

  sim->clear();
  ASSERT_TRUE(ok(h.call("dd_get_asset", icon)));
  ASSERT_TRUE(ok(h.call("dd_get_asset", splash)));
  EXPECT_EQ(requests("ddragon", "/cdn/15.13.1/img/profileicon/29.png"), 1u);
  EXPECT_EQ(requests("ddragon", "/cdn/img/champion/splash/Ahri_0.jpg"), 0u) << "the splash survived the change";
}

TEST_F(DdAssets, TheVersionComesFirstAndACachePathThatIsNotUtf8IsRefused) {
  // The file is cached, but the version cannot be confirmed: no answer from the cache.
  {
    Headless h(*sim);
    write_file(h.cache_dir() / "version.txt", "15.12.1");
    write_file(h.cache_dir() / "cdragon/champion-icons/110.png", "png");
    sim->script({{"peer", "ddragon"}, {"path", "/api/versions.json"}, {"status", 503}, {"body", "<html></html>"}});
    Json a = h.call("dd_get_asset", asset({{"type", "CdChampionIcon"}, {"champion_id", 110}}));
    ASSERT_FALSE(ok(a));
    EXPECT_EQ(error_of(a).rfind("Failed to parse DDragon versions: ", 0), 0u) << error_of(a);
    sim->clear();
  }
  test::TempDir home;
  const std::filesystem::path odd = home.path() / "data-\xff";
  Headless h(*sim, Json::object(), &odd);
  Json a = h.call("dd_get_asset", asset({{"type", "ProfileIcon"}, {"icon_id", 29}}));
  ASSERT_FALSE(ok(a));
  EXPECT_EQ(error_of(a), "Invalid UTF-8 in cache path");
  EXPECT_TRUE(std::filesystem::exists(h.cache_dir() / "ddragon/versioned/profileicon/29.png"));
}

TEST(DdAssetLimits, ADownloadBeyondThirtyTwoMebibytesIsRefused) {
  Peersim sim(test::dragon_peers({"--dragon-image-bytes", std::to_string((std::size_t{32} << 20) + 1)}));
  Headless h(sim);
  Json a = h.call("dd_get_asset", asset({{"type", "ProfileIcon"}, {"icon_id", 29}}));
  ASSERT_FALSE(ok(a));
  EXPECT_EQ(error_of(a), "Failed to read asset bytes: response body too large");
  EXPECT_FALSE(std::filesystem::exists(h.cache_dir() / "ddragon/versioned/profileicon/29.png"));
}

}  // namespace
}  // namespace qm
