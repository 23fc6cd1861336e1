// The catalogue commands through the stdio host, against the simulated hosts
// serving the real public documents: miss, hit, damaged and unwritable cache
// files, upstream faults, and a version change while a fetch is under way.
#include <gtest/gtest.h>

#include <thread>

#include "commands/dragon/dragon.hpp"
#include "dragon_support.hpp"

namespace qm {
namespace {

using namespace std::chrono_literals;
using test::error_of;
using test::Headless;
using test::ok;
using test::Peersim;
using test::read_file;
using test::Unwritable;
using test::write_file;

const std::string real = QM_REAL_DATA "/";

// What the real documents become, converted here without the cache or the network:
// the program asks for en_US, which the simulated host answers with its en_US files.
Json expected_queues() { return json::write_value(dragon::deserialize_queue_info_list(read_file(real + "riot-docs-queues_2025-01.json")).value()); }
Json expected_spells() {
  return json::write_value(dragon::summoner_spells_from_response(
      dragon::deserialize_spell_response(read_file(real + "ddragon-15.15.1-en_US-summoner.json")).value()));
}
Json expected_items() {
  return json::write_value(dragon::items_from_response(
      dragon::deserialize_item_response(read_file(real + "ddragon-15.15.1-en_US-item.json")).value()));
}
std::vector<dragon::RuneTreeFull> real_trees() {
  return dragon::rune_trees_from_raw(
      dragon::deserialize_rune_tree_raw_list(read_file(real + "ddragon-15.15.1-en_US-runesReforged.json")).value());
}
Json expected_abilities(const char* file) {
  return json::write_value(
      dragon::champion_abilities_from_json(dragon::deserialize_champion_json(read_file(real + file)).value()));
}

class DdCatalogues : public testing::Test {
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

  // A host whose reports reach the simulated analytics relay.
  std::unique_ptr<Headless> reporting_host() {
    auto h = std::make_unique<Headless>(*sim, test::analytics_settings(*sim));
    h->call("telemetry_set_install_id", {{"id", "install-catalogues"}});
    return h;
  }
  std::size_t requests(std::string_view peer, std::string_view prefix) {
    return test::count_requests(*sim, peer, prefix);
  }

  static Peersim* sim;
};
Peersim* DdCatalogues::sim = nullptr;

struct Catalogue {
  const char* cmd;
  Json args;
  const char* file;  // below dragon_cache
  const char* peer;
  const char* upstream;  // request path
};

const Catalogue catalogues[] = {
    {"dd_get_queues", Json::object(), "ddragon/versioned/queues.json", "riot_docs", "/docs/lol/queues.json"},
    {"dd_get_summoner_spells", Json::object(), "ddragon/versioned/summoner_spells-v3.json", "ddragon",
     "/cdn/15.12.1/data/en_US/summoner.json"},
    {"dd_get_items", Json::object(), "ddragon/versioned/items.json", "ddragon", "/cdn/15.12.1/data/en_US/item.json"},
    {"dd_get_rune_trees", Json::object(), "ddragon/versioned/rune_trees.json", "ddragon",
     "/cdn/15.12.1/data/en_US/runesReforged.json"},
    {"dd_get_champion_abilities", {{"championId", 110}}, "ddragon/versioned/champion-abilities-v3/110.json", "cdragon",
     "/latest/plugins/rcp-be-lol-game-data/global/default/v1/champions/110.json"},
};

TEST_F(DdCatalogues, AMissFetchesConvertsAndWritesAndAHitSendsNothing) {
  Headless h(*sim);
  const Json expected[] = {expected_queues(), expected_spells(), expected_items(), json::write_value(real_trees()),
                           expected_abilities("cdragon-v1-champions-110_Varus_2021.json")};
  for (std::size_t i = 0; i < std::size(catalogues); ++i) {
    const auto& c = catalogues[i];
    Json first = h.call(c.cmd, c.args);
    ASSERT_TRUE(ok(first)) << c.cmd << ": " << error_of(first);
    EXPECT_EQ(first["value"], expected[i]) << c.cmd;
    EXPECT_EQ(read_file(h.cache_dir() / c.file), json::dump(first["value"])) << c.cmd << ": the file holds the answer";
    EXPECT_EQ(requests(c.peer, c.upstream), 1u) << c.cmd;

    Json again = h.call(c.cmd, c.args);
    ASSERT_TRUE(ok(again)) << c.cmd;
    EXPECT_EQ(again["value"], first["value"]) << c.cmd << ": the same list in the same order";
    EXPECT_EQ(requests(c.peer, c.upstream), 1u) << c.cmd << ": a hit sends nothing upstream";
  }

  // The flat rune list comes from the same file: trees and their runes, in order.
  Json runes = h.call("dd_get_runes");
  ASSERT_TRUE(ok(runes)) << error_of(runes);
  EXPECT_EQ(runes["value"], json::write_value(dragon::flatten_rune_trees(real_trees())));
  EXPECT_EQ(requests("ddragon", "/cdn/15.12.1/data/en_US/runesReforged.json"), 1u);
  EXPECT_EQ(json::dump(runes["value"][0]), R"({"id":8100,"icon":"perk-images/Styles/7200_Domination.png","name":"Domination"})");

  // A few values as they stand in the real files.
  Json queues = h.call("dd_get_queues")["value"];
  EXPECT_EQ(json::dump(queues[0]), R"({"queueId":0,"map":"Custom games","description":null})");
  Json items = h.call("dd_get_items")["value"];
  EXPECT_EQ(items.size(), 619u) << "every real key is a number";
  EXPECT_EQ(items[0]["id"], 1001);
  EXPECT_EQ(items[0]["gold_total"], 300);
  Json varus = h.call("dd_get_champion_abilities", {{"championId", 110}})["value"];
  EXPECT_EQ(varus["passive"]["name"], "Living Vengeance");
  EXPECT_EQ(varus["passive"]["icon"], "assets/characters/varus/hud/icons2d/varuspassive.png");
  Json none = h.call("dd_get_champion_abilities", {{"championId", -1}});
  ASSERT_TRUE(ok(none)) << error_of(none);
  EXPECT_EQ(none["value"], expected_abilities("cdragon-v1-champions-minus1_None_2021.json"));
  EXPECT_TRUE(std::filesystem::exists(h.cache_dir() / "ddragon/versioned/champion-abilities-v3/-1.json"));
}

TEST_F(DdCatalogues, ADamagedCacheFileIsLoggedReportedAndFetchedAgain) {
  auto h = reporting_host();
  const auto file = h->cache_dir() / "ddragon/versioned/items.json";
  struct Case {
    const char* name;
    std::string content;
    bool logged;
  };
  const Case cases[] = {
      {"truncated", R"([{"id":1001,"name":"Botas")", true},
      {"empty", "", true},
      {"a record without gold_sell",
       R"([{"id":1,"name":"x","description":"d","plaintext":"","gold_total":1,"gold_base":1,"purchasable":true}])",
       true},
      {"not UTF-8", "[\xff]", false},
  };
  ASSERT_TRUE(ok(h->call("dd_get_items")));
  const std::string good = read_file(file);
  std::size_t fetches = 1, logged = 0;
  for (const auto& c : cases) {
    write_file(file, c.content);
    Json a = h->call("dd_get_items");
    ASSERT_TRUE(ok(a)) << c.name << ": " << error_of(a);
    EXPECT_EQ(requests("ddragon", "/cdn/15.12.1/data/en_US/item.json"), ++fetches) << c.name;
    EXPECT_EQ(read_file(file), good) << c.name << ": written again";
    if (c.logged) ++logged;
  }
  // One line on standard error and one report for each file that did not read.
  const std::string err = h->stderr_text();
  std::size_t lines = 0;
  for (std::size_t at = err.find("[dragon] cache parse failed for items.json ("); at != std::string::npos;
       at = err.find("[dragon] cache parse failed for items.json (", at + 1)) {
    ++lines;
    EXPECT_NE(err.find("); refetching\n", at), std::string::npos);
  }
  EXPECT_EQ(lines, logged) << err;
  EXPECT_EQ(err.find(h->cache_dir().string()), std::string::npos) << "only the file's name is shown";
  auto reported = test::settled_reports(*sim, *h, "dragon");
  ASSERT_EQ(reported.size(), logged);
  EXPECT_EQ(reported[0].message.rfind("cache parse failed for items.json (", 0), 0u) << reported[0].message;
}

TEST_F(DdCatalogues, UpstreamFaultsFailWithTheCatalogueTexts) {
  auto h = reporting_host();
  const std::string html = "<html><body>Service Unavailable</body></html>";
  struct Case {
    const char* cmd;
    Json args;
    Json rule;
    std::string error_start;
  };
  const Case cases[] = {
      {"dd_get_items", Json::object(),
       {{"peer", "ddragon"}, {"path_prefix", "/cdn/15.12.1/data/"}, {"status", 503}, {"body", html}},
       "Failed to parse items: "},
      {"dd_get_summoner_spells", Json::object(),
       {{"peer", "ddragon"}, {"path_prefix", "/cdn/15.12.1/data/"}, {"fault", "close_mid_body"}},
       "Failed to parse summoner spells: "},
      {"dd_get_rune_trees", Json::object(),
       {{"peer", "ddragon"}, {"path_prefix", "/cdn/15.12.1/data/"}, {"json", {{{"id", 1}, {"name", "no icon"}}}}},
       "Failed to parse rune trees: "},
      {"dd_get_runes", Json::object(),
       {{"peer", "ddragon"}, {"path_prefix", "/cdn/15.12.1/data/"}, {"status", 404}, {"body", html}},
       "Failed to parse rune trees: "},
      {"dd_get_queues", Json::object(), {{"peer", "riot_docs"}, {"fault", "drop"}}, "Failed to fetch queues: "},
      {"dd_get_champion_abilities", {{"championId", 103}}, Json(), "Failed to parse champion 103: "},
      // No answer at all: each catalogue's fetch text.
      {"dd_get_items", Json::object(), {{"peer", "ddragon"}, {"path_prefix", "/cdn/"}, {"fault", "drop"}},
       "Failed to fetch items: "},
      {"dd_get_summoner_spells", Json::object(), {{"peer", "ddragon"}, {"path_prefix", "/cdn/"}, {"fault", "drop"}},
       "Failed to fetch summoner spells: "},
      {"dd_get_rune_trees", Json::object(), {{"peer", "ddragon"}, {"path_prefix", "/cdn/"}, {"fault", "drop"}},
       "Failed to fetch rune trees: "},
      {"dd_get_champion_abilities", {{"championId", -5}}, {{"peer", "cdragon"}, {"fault", "drop"}},
       "Failed to fetch champion -5: "},
  };
  ASSERT_TRUE(ok(h->call("dd_get_version")));
  for (const auto& c : cases) {
    sim->clear();
    if (!c.rule.is_null()) sim->script(c.rule);
    Json a = h->call(c.cmd, c.args);
    ASSERT_FALSE(ok(a)) << c.cmd;
    EXPECT_EQ(error_of(a).rfind(c.error_start, 0), 0u) << c.cmd << ": " << error_of(a);
    auto reported = test::settled_reports(*sim, *h, c.cmd);
    ASSERT_EQ(reported.size(), 1u) << c.cmd;
    EXPECT_EQ(reported[0].message, error_of(a));
  }
  sim->clear();
  for (const char* f : {"items.json", "summoner_spells-v3.json", "rune_trees.json", "queues.json"}) {
    EXPECT_FALSE(std::filesystem::exists(h->cache_dir() / "ddragon/versioned" / f)) << f;
  }

  // The status is not looked at: a document of the right shape is the catalogue.
  sim->script({{"peer", "riot_docs"}, {"status", 500}, {"json", {{{"queueId", 420}, {"map", "Summoner's Rift"}}}}});
  Json q = h->call("dd_get_queues");
  ASSERT_TRUE(ok(q)) << error_of(q);
  EXPECT_EQ(json::dump(q["value"]), R"([{"queueId":420,"map":"Summoner's Rift","description":null}])");
}

TEST_F(DdCatalogues, AnUnwritableCacheStillAnswersAndLogsAndReportsEachTime) {
  auto host = reporting_host();
  Headless& h = *host;
  ASSERT_TRUE(ok(h.call("dd_get_version")));  // the first flip is done before the folder is locked
  const auto versioned = h.cache_dir() / "ddragon" / "versioned";
  std::filesystem::create_directories(versioned);
  Unwritable locked(versioned);
  QM_SKIP_UNLESS_UNWRITABLE(locked);
  for (int i = 1; i <= 2; ++i) {
    Json a = h.call("dd_get_summoner_spells");
    ASSERT_TRUE(ok(a)) << error_of(a);
    EXPECT_EQ(a["value"], expected_spells());
    EXPECT_EQ(requests("ddragon", "/cdn/15.12.1/data/en_US/summoner.json"), static_cast<std::size_t>(i));
  }
  const std::string err = h.stderr_text();
  const std::string line = "[dragon] cache write failed for summoner_spells-v3.json: write cache tmp: ";
  const auto first = err.find(line);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_NE(err.find(line, first + 1), std::string::npos) << err;
  EXPECT_TRUE(test::temp_files(h.cache_dir()).empty());
  auto reported = test::settled_reports(*sim, h, "dragon");
  ASSERT_EQ(reported.size(), 2u);
  for (const auto& r : reported) EXPECT_EQ(r.message.rfind(line.substr(9), 0), 0u) << r.message;
  for (const auto& r : test::reports(*sim)) EXPECT_NE(r.scope, "dd_get_summoner_spells") << "the command did not fail";
}

TEST_F(DdCatalogues, ANewVersionEmptiesTheCataloguesAndAFetchFromBeforeItIsNotKept) {
  Headless h(*sim);
  ASSERT_TRUE(ok(h.call("dd_get_queues")));
  ASSERT_TRUE(ok(h.call("dd_get_champion_abilities", {{"championId", 110}})));

  // An item list on its way under 15.12.1 while the version moves to 15.13.1:
  // the simulated host holds the list until the check has answered.
  auto list = sim->hold({{"peer", "ddragon"}, {"path", "/cdn/15.12.1/data/en_US/item.json"}});
  sim->script({{"peer", "ddragon"}, {"path", "/api/versions.json"}, {"json", {"15.13.1", "15.12.1"}}});
  const long items = h.send("dd_get_items");
  ASSERT_TRUE(sim->wait_for_requests("ddragon", "/cdn/15.12.1/data/en_US/item.json"));
  auto check = h.call("dd_check_update");
  ASSERT_TRUE(ok(check)) << error_of(check);
  EXPECT_EQ(check["value"], true);
  EXPECT_EQ(list.release(), 1);
  auto answers = h.collect({items});
  ASSERT_TRUE(ok(answers[0])) << error_of(answers[0]);
  EXPECT_EQ(answers[0]["value"], expected_items()) << "the command still answers what it fetched";
  EXPECT_FALSE(std::filesystem::exists(h.cache_dir() / "ddragon/versioned/items.json"))
      << "a 15.12.1 list must not land in the 15.13.1 cache";
  EXPECT_FALSE(std::filesystem::exists(h.cache_dir() / "ddragon/versioned/queues.json"));

  // Under the new version everything is fetched again, from the new address.
  ASSERT_TRUE(ok(h.call("dd_get_items")));
  EXPECT_EQ(requests("ddragon", "/cdn/15.13.1/data/en_US/item.json"), 1u);
  ASSERT_TRUE(ok(h.call("dd_get_queues")));
  EXPECT_EQ(requests("riot_docs", "/docs/lol/queues.json"), 2u);
  ASSERT_TRUE(ok(h.call("dd_get_champion_abilities", {{"championId", 110}})));
  EXPECT_EQ(requests("cdragon", "/latest/plugins/rcp-be-lol-game-data/global/default/v1/champions/110.json"), 2u);
  EXPECT_TRUE(std::filesystem::exists(h.cache_dir() / "ddragon/versioned/items.json"));
}

TEST_F(DdCatalogues, ArgumentErrorsComeFromTheDispatcherAndSendNothing) {
  auto h = reporting_host();
  const Json bad[] = {Json::object(), {{"championId", "110"}}, {{"championId", 1.5}}, {{"championId", nullptr}}};
  for (const auto& args : bad) {
    Json a = h->call("dd_get_champion_abilities", args);
    ASSERT_FALSE(ok(a));
    EXPECT_EQ(error_of(a).rfind("invalid args `championId` for command `dd_get_champion_abilities`: ", 0), 0u)
        << error_of(a);
  }
  EXPECT_TRUE(sim->requests("ddragon").empty());
  EXPECT_TRUE(sim->requests("cdragon").empty());
  EXPECT_TRUE(test::settled_reports(*sim, *h).empty());
}

}  // namespace
}  // namespace qm
