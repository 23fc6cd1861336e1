// Rune-page writing through the dispatcher against the simulated client's
// page store: each outcome with the requests and bodies the client received,
// pages changed behind the program's back, failures at each step, page ids
// beyond 32 bits, the order of concurrent applies and a client that hangs.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "commands/perks/perks.hpp"
#include "lcu/lcu_support.hpp"
#include "settings/settings.hpp"
#include "support/test_app.hpp"
#include "support/wait.hpp"

namespace qm {
namespace {

using namespace std::chrono_literals;

struct World {
  test::CliRoot root;
  test::LcuPeer peer{root};
  Json initial = peer.state();
};
World* world = nullptr;

class Environment : public testing::Environment {
 public:
  void SetUp() override {
    world = new World();
    Settings s = default_settings();
    s.lcu_root_certificate = world->root.pem();
    install_settings(s);
  }
  void TearDown() override {
    delete world;
    world = nullptr;
  }
};
const auto* const environment = testing::AddGlobalTestEnvironment(new Environment);

Json args(std::string name, std::int32_t primary, std::int32_t sub, std::vector<std::int32_t> perks) {
  return {{"name", std::move(name)}, {"primaryStyleId", primary}, {"subStyleId", sub}, {"selectedPerkIds", perks}};
}

const std::vector<std::int32_t> electrocute = {8112, 8143, 8138, 8135, 8345, 8347, 5008, 5008, 5002};
const std::vector<std::int32_t> dark_harvest = {8128, 8143, 8138, 8135, 8345, 8347, 5008, 5008, 5002};

Json preset_pages() { return world->initial["perkPages"]; }

Json own_page(std::int64_t id, std::string name, const std::vector<std::int32_t>& perks, bool editable = true) {
  return {{"id", id},
          {"name", std::move(name)},
          {"primaryStyleId", 8100},
          {"subStyleId", 8300},
          {"selectedPerkIds", perks},
          {"current", false},
          {"isDeletable", true},
          {"isEditable", editable},
          {"isActive", false},
          {"order", 9}};
}

class ApplyRunePage : public testing::Test {
 protected:
  void SetUp() override {
    world->peer.sim().clear();
    world->peer.set_state({{"perkPages", preset_pages()}, {"perkSlots", 2}, {"perkNextId", next_id_}});
    next_id_ += 1000;  // every test gets new ids, as from a client that lives on
    app.state().manage(lcu);
    app.state().manage(runes);
    lcu->update(world->peer.credentials());
  }

  Answer apply(const Json& a) { return test::call_command(app, "lcu_apply_rune_page", {{"args", a}}); }
  std::string ok(const Json& a) {
    Answer r = apply(a);
    return r.ok ? json::dump(r.value) : "error: " + r.error;
  }

  // "METHOD path body" of every request since the last call.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    const Json log = world->peer.sim().requests("lcu");
    for (const auto& r : log) {
      if (r["seq"].get<std::int64_t>() <= seen_) continue;
      seen_ = r["seq"].get<std::int64_t>();
      std::string line = r["method"].get<std::string>() + " " + r["path"].get<std::string>();
      if (!r.value("body", "").empty()) line += " " + r["body"].get<std::string>();
      out.push_back(line);
    }
    return out;
  }

  Json page(std::int64_t id) {
    const Json state = world->peer.state();
    for (const auto& p : state["perkPages"]) {
      if (p["id"] == id) return p;
    }
    return nullptr;
  }

  std::int64_t first_id() const { return next_id_ - 1000; }

  test::TestApp app;
  std::shared_ptr<LcuState> lcu = std::make_shared<LcuState>(world->root.pem());
  std::shared_ptr<RunePageState> runes = std::make_shared<RunePageState>();
  static inline std::int64_t next_id_ = 1000;
  std::int64_t seen_ = 0;
};

TEST_F(ApplyRunePage, EachOutcomeAsTheClientReceivesIt) {
  const std::int64_t id = first_id();
  const std::string ids = std::to_string(id);
  const std::string body_ahri =
      R"({"name":"QUILLMERE — Ahri","primaryStyleId":8100,"selectedPerkIds":[8112,8143,8138,8135,8345,8347,5008,5008,5002],"subStyleId":8300})";

  EXPECT_EQ(ok(args("QUILLMERE — Ahri", 8100, 8300, electrocute)), R"({"pageId":)" + ids + R"(,"status":"created"})");
  EXPECT_EQ(sent(), (std::vector<std::string>{"GET /lol-perks/v1/pages", "GET /lol-perks/v1/inventory",
                                              "POST /lol-perks/v1/pages " + body_ahri,
                                              "PUT /lol-perks/v1/currentpage " + ids}));
  EXPECT_EQ(page(id)["current"], true);

  // The same again, then the same runes for another champion: only selected.
  EXPECT_EQ(ok(args("QUILLMERE — Ahri", 8100, 8300, electrocute)), R"({"pageId":)" + ids + R"(,"status":"skipped"})");
  EXPECT_EQ(ok(args("QUILLMERE — Lux", 8100, 8300, electrocute)), R"({"pageId":)" + ids + R"(,"status":"skipped"})");
  EXPECT_EQ(sent(), (std::vector<std::string>{"GET /lol-perks/v1/pages", "PUT /lol-perks/v1/currentpage " + ids,
                                              "GET /lol-perks/v1/pages", "PUT /lol-perks/v1/currentpage " + ids}));
  EXPECT_EQ(page(id)["name"], "QUILLMERE — Ahri");

  // The same perks in another order are other runes.
  auto reordered = electrocute;
  std::swap(reordered[1], reordered[2]);
  EXPECT_EQ(ok(args("QUILLMERE — Lux", 8100, 8300, reordered)), R"({"pageId":)" + ids + R"(,"status":"edited"})");
  EXPECT_EQ(sent(), (std::vector<std::string>{
                        "GET /lol-perks/v1/pages",
                        "PUT /lol-perks/v1/pages/" + ids +
                            R"( {"name":"QUILLMERE — Lux","primaryStyleId":8100,"selectedPerkIds":[8112,8138,8143,8135,8345,8347,5008,5008,5002],"subStyleId":8300})",
                        "PUT /lol-perks/v1/currentpage " + ids}));

  // Changed by hand in the client: the runes last written are written again.
  Json pages = world->peer.state().at("perkPages");
  for (auto& p : pages) {
    if (p["id"] == id) p["selectedPerkIds"] = dark_harvest;
  }
  world->peer.set_state({{"perkPages", pages}});
  sent();
  EXPECT_EQ(ok(args("QUILLMERE — Lux", 8100, 8300, reordered)), R"({"pageId":)" + ids + R"(,"status":"edited"})");
  EXPECT_EQ(sent().size(), 3u);
  EXPECT_EQ(page(id)["selectedPerkIds"], Json(reordered));

  // Another account whose own page has the remembered id but other runes.
  world->peer.set_state({{"perkPages", Json::array({own_page(id, "QUILLMERE — Zed", dark_harvest)})}});
  sent();
  EXPECT_EQ(ok(args("QUILLMERE — Lux", 8100, 8300, reordered)), R"({"pageId":)" + ids + R"(,"status":"edited"})");
  EXPECT_EQ(page(id)["selectedPerkIds"], Json(reordered));
}

TEST_F(ApplyRunePage, WhichPageIsTheProgramsOwn) {
  const std::int64_t base = first_id();
  const Json a = args("QUILLMERE — Ahri", 8100, 8300, electrocute);
  struct Case {
    const char* name;
    Json pages;
    int slots;
    Json inventory_answer;  // null: the store's own
    std::string answer;
    std::vector<std::string> methods;
  };
  const Case cases[] = {
      {"a page named exactly QUILLMERE", Json::array({own_page(base + 500, "QUILLMERE", dark_harvest)}), 0, nullptr,
       R"({"pageId":)" + std::to_string(base + 500) + R"(,"status":"edited"})",
       {"GET /lol-perks/v1/pages", "PUT /lol-perks/v1/pages/" + std::to_string(base + 500),
        "PUT /lol-perks/v1/currentpage"}},
      {"other case, a blank before: not own, no slot",
       Json::array({own_page(base + 501, "Quillmere — Ahri", electrocute), own_page(base + 502, " QUILLMERE", electrocute)}),
       2, nullptr, R"({"pageId":null,"status":"nofreeslot"})",
       {"GET /lol-perks/v1/pages", "GET /lol-perks/v1/inventory"}},
      {"not editable: passed over, a second page created",
       Json::array({own_page(base + 503, "QUILLMERE — Ahri", electrocute, false)}), 2, nullptr,
       R"({"pageId":)" + std::to_string(base) + R"(,"status":"created"})",
       {"GET /lol-perks/v1/pages", "GET /lol-perks/v1/inventory", "POST /lol-perks/v1/pages",
        "PUT /lol-perks/v1/currentpage"}},
      {"two own pages: the first is rewritten",
       Json::array({own_page(base + 504, "QUILLMERE b", electrocute), own_page(base + 505, "QUILLMERE a", electrocute)}),
       2, nullptr, R"({"pageId":)" + std::to_string(base + 504) + R"(,"status":"edited"})",
       {"GET /lol-perks/v1/pages", "PUT /lol-perks/v1/pages/" + std::to_string(base + 504),
        "PUT /lol-perks/v1/currentpage"}},
      {"no free slot", preset_pages(), 0, nullptr, R"({"pageId":null,"status":"nofreeslot"})",
       {"GET /lol-perks/v1/pages", "GET /lol-perks/v1/inventory"}},
      {"an inventory without canAddCustomPage", preset_pages(), 2, Json{{"ownedPageCount", 3}},
       R"({"pageId":null,"status":"nofreeslot"})", {"GET /lol-perks/v1/pages", "GET /lol-perks/v1/inventory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world->peer.set_state({{"perkPages", c.pages}, {"perkSlots", c.slots}, {"perkNextId", base}});
    if (!c.inventory_answer.is_null()) {
      world->peer.sim().script({{"peer", "lcu"}, {"path", "/lol-perks/v1/inventory"}, {"json", c.inventory_answer}});
    }
    sent();
    EXPECT_EQ(ok(a), c.answer);
    std::vector<std::string> methods;
    for (const auto& line : sent()) methods.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    EXPECT_EQ(methods, c.methods);
    world->peer.sim().clear();
  }
  // Without a free slot the current page stays the preset one.
  world->peer.set_state({{"perkPages", preset_pages()}, {"perkSlots", 0}});
  EXPECT_EQ(ok(a), R"({"pageId":null,"status":"nofreeslot"})");
  EXPECT_EQ(page(50)["current"], true);
}

TEST_F(ApplyRunePage, AFailureAtEachStepLeavesTheMemoryAsItWas) {
  const std::int64_t id = first_id();
  const std::string ids = std::to_string(id);
  const Json a = args("QUILLMERE — Ahri", 8100, 8300, electrocute);
  const Json b = args("QUILLMERE — Ahri", 8100, 8300, dark_harvest);
  ASSERT_EQ(ok(a), R"({"pageId":)" + ids + R"(,"status":"created"})");

  const struct {
    const char* name;
    Json rule;
    const Json* args;
    std::string error;
  } failures[] = {
      {"page list refused", {{"peer", "lcu"}, {"path", "/lol-perks/v1/pages"}, {"method", "GET"}, {"status", 500}}, &a,
       "error: LCU GET /lol-perks/v1/pages → 500 Internal Server Error"},
      {"page list not a list of pages",
       {{"peer", "lcu"}, {"path", "/lol-perks/v1/pages"}, {"method", "GET"}, {"json", Json::array({{{"id", 1}}})}}, &a,
       "error: element 0: PerkPage: missing required member `name`"},
      {"page list cut short", {{"peer", "lcu"}, {"path", "/lol-perks/v1/pages"}, {"method", "GET"}, {"fault", "malformed_json"}},
       &a, "error: malformed JSON"},
      {"rewrite refused", {{"peer", "lcu"}, {"path", "/lol-perks/v1/pages/" + ids}, {"status", 500}}, &b,
       "error: LCU PUT /lol-perks/v1/pages/" + ids + " → 500 Internal Server Error"},
      {"selection refused after the rewrite", {{"peer", "lcu"}, {"path", "/lol-perks/v1/currentpage"}, {"status", 503}},
       &b, "error: LCU PUT /lol-perks/v1/currentpage → 503 Service Unavailable"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    world->peer.sim().clear();
    world->peer.sim().script(f.rule);
    std::string got = ok(*f.args);
    EXPECT_TRUE(got.starts_with(f.error)) << got;
    world->peer.sim().clear();
  }
  // The last rewrite went through before its selection failed, so the page
  // holds `b` while the memory still holds page and runes of `a`: `b` again
  // is rewritten (its selection never happened), and only then skipped; `a`
  // is written again.
  EXPECT_EQ(page(id)["selectedPerkIds"], Json(dark_harvest));
  EXPECT_EQ(ok(b), R"({"pageId":)" + ids + R"(,"status":"edited"})");
  EXPECT_EQ(ok(b), R"({"pageId":)" + ids + R"(,"status":"skipped"})");
  EXPECT_EQ(ok(a), R"({"pageId":)" + ids + R"(,"status":"edited"})");
}

TEST_F(ApplyRunePage, CreationFailures) {
  const std::int64_t id = first_id();
  const Json a = args("QUILLMERE — Ahri", 8100, 8300, electrocute);
  // The client refuses an empty page; the back end sends it as it is.
  EXPECT_EQ(ok(args("QUILLMERE — Ahri", 8100, 8300, {})), "error: LCU POST /lol-perks/v1/pages → 400 Bad Request");
  auto requests = sent();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2], R"(POST /lol-perks/v1/pages {"name":"QUILLMERE — Ahri","primaryStyleId":8100,"selectedPerkIds":[],"subStyleId":8300})");

  world->peer.sim().script({{"peer", "lcu"}, {"path", "/lol-perks/v1/inventory"}, {"status", 500}, {"times", 1}});
  EXPECT_EQ(ok(a), "error: LCU GET /lol-perks/v1/inventory → 500 Internal Server Error");

  // The page is created but its answer cannot be read: not selected, not
  // remembered; the next apply finds it by its name and rewrites it.
  world->peer.sim().script({{"peer", "lcu"}, {"method", "POST"}, {"path", "/lol-perks/v1/pages"},
                            {"fault", "malformed_json"}, {"times", 1}});
  EXPECT_TRUE(ok(a).starts_with("error: malformed JSON"));
  EXPECT_EQ(page(id)["current"], false);
  sent();
  EXPECT_EQ(ok(a), R"({"pageId":)" + std::to_string(id) + R"(,"status":"edited"})");
  EXPECT_EQ(sent().size(), 3u);

  // Created, but its selection refused: not remembered, so the same apply
  // again rewrites the new page instead of skipping it.
  const std::int64_t second = id + 500;
  world->peer.set_state({{"perkPages", preset_pages()}, {"perkNextId", second}});
  world->peer.sim().script({{"peer", "lcu"}, {"path", "/lol-perks/v1/currentpage"}, {"status", 503}, {"times", 1}});
  EXPECT_EQ(ok(a), "error: LCU PUT /lol-perks/v1/currentpage → 503 Service Unavailable");
  EXPECT_EQ(page(second)["current"], false);
  EXPECT_EQ(ok(a), R"({"pageId":)" + std::to_string(second) + R"(,"status":"edited"})");
  EXPECT_EQ(page(second)["current"], true);
}

TEST_F(ApplyRunePage, PageIdsBeyond32Bits) {
  world->peer.set_state({{"perkNextId", 1099511627776LL}});
  const Json a = args("QUILLMERE — Ahri", 8100, 8300, electrocute);
  EXPECT_EQ(ok(a), R"({"pageId":1099511627776,"status":"created"})");
  EXPECT_EQ(sent().back(), "PUT /lol-perks/v1/currentpage 1099511627776");
  EXPECT_EQ(ok(args("QUILLMERE — Ahri", 8100, 8300, dark_harvest)), R"({"pageId":1099511627776,"status":"edited"})");
  EXPECT_TRUE(sent()[1].starts_with("PUT /lol-perks/v1/pages/1099511627776 {"));
}

TEST_F(ApplyRunePage, RefusedBeforeAnyRequest) {
  test::TestApp bare;
  auto none = std::make_shared<LcuState>(world->root.pem());
  bare.state().manage(none);
  bare.state().manage(std::make_shared<RunePageState>());
  Answer r = test::call_command(bare, "lcu_apply_rune_page", {{"args", args("QUILLMERE", 1, 2, {3})}});
  EXPECT_EQ(r.error, "LCU not connected");
  Answer bad = apply(Json{{"name", "QUILLMERE"}});
  EXPECT_EQ(bad.error,
            "invalid args `args` for command `lcu_apply_rune_page`: ApplyRunePageArgs: missing required member "
            "`primaryStyleId`");
  EXPECT_TRUE(sent().empty());
}

// Starts the applies at once and waits for all of them.
std::vector<std::string> concurrently(App& app, const std::vector<Json>& all) {
  std::vector<std::future<Answer>> pending;
  for (const auto& a : all) {
    pending.push_back(std::async(std::launch::async,
                                 [&app, a] { return test::call_command(app, "lcu_apply_rune_page", {{"args", a}}); }));
  }
  std::vector<std::string> out;
  for (auto& p : pending) {
    Answer r = p.get();
    out.push_back(r.ok ? r.value["status"].get<std::string>() : "error: " + r.error);
  }
  return out;
}

// How many page lists the client has been asked for.
std::size_t lists_asked() {
  std::size_t n = 0;
  for (const auto& r : world->peer.requests("GET")) n += r["path"] == "/lol-perks/v1/pages";
  return n;
}

TEST_F(ApplyRunePage, ConcurrentAppliesRunOneAfterTheOtherInOrder) {
  auto third = electrocute;
  third[8] = 5003;
  const std::vector<Json> all = {args("QUILLMERE — 1", 8100, 8300, electrocute),
                                 args("QUILLMERE — 2", 8100, 8300, dark_harvest),
                                 args("QUILLMERE — 3", 8100, 8300, third), args("QUILLMERE — 4", 8100, 8300, third)};
  // Each apply holds the lock while the client holds its page list; the next
  // one is started meanwhile and waits, and gets the lock (its own list
  // asked for) only once the one before has let go of it.
  std::vector<std::future<Answer>> pending;
  auto held = world->peer.sim().hold({{"peer", "lcu"}, {"method", "GET"}, {"path", "/lol-perks/v1/pages"}});
  for (std::size_t i = 0; i < all.size(); ++i) {
    pending.push_back(std::async(std::launch::async, [this, a = all[i]] { return apply(a); }));
    if (i > 0) {
      EXPECT_EQ(held.release(), 1) << "one apply at a time at the client";
    }
    ASSERT_TRUE(test::wait_until([&] { return lists_asked() == i + 1; })) << "apply " << i + 1 << " never listed";
  }
  held.release(true);
  std::vector<std::string> statuses;
  for (auto& p : pending) {
    Answer r = p.get();
    statuses.push_back(r.ok ? r.value["status"].get<std::string>() : "error: " + r.error);
  }
  EXPECT_EQ(statuses, (std::vector<std::string>{"created", "edited", "edited", "skipped"}));
  // Each apply's requests come after the previous one's selection.
  std::vector<std::string> writes;
  int lists = 0;
  for (const auto& line : sent()) {
    if (line == "GET /lol-perks/v1/pages") ++lists;
    if (line.starts_with("POST") || line.starts_with("PUT /lol-perks/v1/pages/")) {
      writes.push_back(std::to_string(lists) + ":" + line.substr(line.find("QUILLMERE"), 15));
    }
  }
  EXPECT_EQ(writes, (std::vector<std::string>{"1:QUILLMERE — 1", "2:QUILLMERE — 2", "3:QUILLMERE — 3"}));
  EXPECT_EQ(lists, 4);

  // Two at the same moment with the same runes: whichever comes first creates
  // the page, the other finds it and only selects it.
  world->peer.set_state({{"perkPages", preset_pages()}});
  auto same = concurrently(app, {args("QUILLMERE — 5", 8000, 8400, third), args("QUILLMERE — 6", 8000, 8400, third)});
  std::sort(same.begin(), same.end());
  EXPECT_EQ(same, (std::vector<std::string>{"created", "skipped"}));
  EXPECT_EQ(world->peer.state()["perkPages"].size(), preset_pages().size() + 1);
}

// The link gives up on a client that never answers (ten seconds, see the
// link's own tests); the apply that waited for the lock meanwhile then runs.
TEST_F(ApplyRunePage, AHungRequestFreesTheLockAfterItsTimeOut) {
  world->peer.sim().script({{"peer", "lcu"}, {"method", "GET"}, {"path", "/lol-perks/v1/pages"}, {"fault", "hang"},
                            {"times", 1}});
  const Json page = args("QUILLMERE — Ahri", 8100, 8300, electrocute);
  auto first = std::async(std::launch::async, [this, &page] { return apply(page); });
  ASSERT_TRUE(test::wait_until([] { return lists_asked() == 1; }));
  auto second = std::async(std::launch::async, [this, &page] { return apply(page); });
  Answer hung = first.get();
  EXPECT_FALSE(hung.ok);
  EXPECT_EQ(hung.error, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
  Answer next = second.get();
  ASSERT_TRUE(next.ok) << next.error;
  EXPECT_EQ(next.value["status"], "created");
}

}  // namespace
}  // namespace qm
