// The parts of a rune-page apply that need no League client: records as the
// client and the page send them, the fingerprint, the page body, the own-page
// test and the rule for skipping a write.
#include <gtest/gtest.h>

#include "commands/perks/perks.hpp"

namespace qm {
namespace {

TEST(RunePage, SipHashMatchesKnownVectors) {
  // The reference vector of the SipHash paper (2-4, keys 00..0f, message 00..0e).
  std::string msg;
  for (int i = 0; i < 15; ++i) msg.push_back(static_cast<char>(i));
  EXPECT_EQ(siphash(2, 4, 0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, msg), 0xa129ca6149be45e5ULL);
  // 1-3 with zero keys: CPython 3.11's hash of bytes with PYTHONHASHSEED=0.
  const std::string bytes("\xb0\x1f\x00\x00\x40\x1f\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00"
                          "\xb0\x1f\x00\x00\x97\x23\x00\x00\xfb\xff\xff\xff",
                          28);
  EXPECT_EQ(siphash(1, 3, 0, 0, bytes), 0x318e4391ce318226ULL);
}

TEST(RunePage, FingerprintCoversStylesAndPerksInOrderButNotTheName) {
  ApplyRunePageArgs a{"QUILLMERE — Ahri", 8112, 8000, {8112, 9111, -5}};
  EXPECT_EQ(rune_selection_fingerprint(a), 0x318e4391ce318226ULL);
  ApplyRunePageArgs renamed = a;
  renamed.name = "QUILLMERE — Lux";
  EXPECT_EQ(rune_selection_fingerprint(renamed), rune_selection_fingerprint(a));
  ApplyRunePageArgs reordered = a;
  std::swap(reordered.selectedPerkIds[0], reordered.selectedPerkIds[1]);
  EXPECT_NE(rune_selection_fingerprint(reordered), rune_selection_fingerprint(a));
  ApplyRunePageArgs styles_swapped{"x", 8000, 8112, {8112, 9111, -5}};
  EXPECT_NE(rune_selection_fingerprint(styles_swapped), rune_selection_fingerprint(a));
}

TEST(RunePage, BodyAndResultJson) {
  EXPECT_EQ(json::dump(rune_page_body({"QUILLMERE — Ahri", 8100, -8000, {}})),
            R"({"name":"QUILLMERE — Ahri","primaryStyleId":8100,"selectedPerkIds":[],"subStyleId":-8000})");
  EXPECT_EQ(json::dump(rune_page_body({"n", 1, 2, {8112, 5008}})),
            R"({"name":"n","primaryStyleId":1,"selectedPerkIds":[8112,5008],"subStyleId":2})");
  EXPECT_EQ(json::dump(apply_rune_page_result_json({std::nullopt, ApplyRunePageStatus::nofreeslot})),
            R"({"pageId":null,"status":"nofreeslot"})");
  EXPECT_EQ(json::dump(apply_rune_page_result_json({1099511627776LL, ApplyRunePageStatus::created})),
            R"({"pageId":1099511627776,"status":"created"})");
  EXPECT_EQ(json::dump(apply_rune_page_result_json({-3, ApplyRunePageStatus::skipped})),
            R"({"pageId":-3,"status":"skipped"})");
  EXPECT_EQ(json::dump(apply_rune_page_result_json({7, ApplyRunePageStatus::edited})),
            R"({"pageId":7,"status":"edited"})");
}

TEST(RunePage, ReadsArgumentsAndClientRecords) {
  const struct {
    const char* name;
    const char* text;
    const char* error;  // nullptr: reads
  } args_cases[] = {
      {"object in any order", R"({"selectedPerkIds":[1,-2],"subStyleId":3,"x":null,"primaryStyleId":4,"name":"n"})",
       nullptr},
      {"array form", R"(["n",4,3,[1,-2]])", nullptr},
      {"array too short", R"(["n",4,3])", "ApplyRunePageArgs: missing required member `selectedPerkIds`"},
      {"array too long", R"(["n",4,3,[],5])", "ApplyRunePageArgs: array form has 5 elements, at most 4 expected"},
      {"missing members named in declared order", R"({"selectedPerkIds":[],"subStyleId":1})",
       "ApplyRunePageArgs: missing required member `name`"},
      {"perk out of 32-bit range", R"({"name":"n","primaryStyleId":1,"subStyleId":1,"selectedPerkIds":[2147483648]})",
       "ApplyRunePageArgs.selectedPerkIds: element 0: expected a signed 32-bit integer, found an integer out of range"},
      {"style as text", R"({"name":"n","primaryStyleId":"1","subStyleId":1,"selectedPerkIds":[]})",
       "ApplyRunePageArgs.primaryStyleId: expected a signed 32-bit integer, found a string"},
      {"name null", R"({"name":null,"primaryStyleId":1,"subStyleId":1,"selectedPerkIds":[]})",
       "ApplyRunePageArgs.name: expected a string, found null"},
      {"not an object", "7", "ApplyRunePageArgs: expected an object or an array, found an integer"},
  };
  for (const auto& c : args_cases) {
    auto r = json::read_text<ApplyRunePageArgs>(c.text);
    if (c.error == nullptr) {
      ASSERT_TRUE(r) << c.name << ": " << r.error();
      EXPECT_EQ(r->name, "n");
      EXPECT_EQ(r->primaryStyleId, 4);
      EXPECT_EQ(r->subStyleId, 3);
      EXPECT_EQ(r->selectedPerkIds, (std::vector<std::int32_t>{1, -2}));
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error(), c.error) << c.name;
    }
  }

  const struct {
    const char* name;
    const char* text;
    const char* error;
  } page_cases[] = {
      {"page list with extra members and absent flags",
       R"([{"id":8589934592,"name":"a","primaryStyleId":1,"subStyleId":2,"selectedPerkIds":[3],"isEditable":true,
            "order":0,"isValid":true},{"id":5,"name":"b","primaryStyleId":1,"subStyleId":2,"selectedPerkIds":[],
            "current":null}])",
       nullptr},
      {"array form without the flags", R"([[5,"b",1,2,[]]])", nullptr},
      {"a member twice", R"([{"id":5,"id":6,"name":"b","primaryStyleId":1,"subStyleId":2,"selectedPerkIds":[]}])",
       "element 0: repeated member `id`"},
      {"one unreadable page fails the list",
       R"([{"id":5,"name":"b","primaryStyleId":1,"subStyleId":2,"selectedPerkIds":[]},{"id":6,"name":"c"}])",
       "element 1: PerkPage: missing required member `primaryStyleId`"},
      {"required member null", R"([{"id":null,"name":"b","primaryStyleId":1,"subStyleId":2,"selectedPerkIds":[]}])",
       "element 0: PerkPage.id: expected a signed 64-bit integer, found null"},
      {"flag of the wrong kind",
       R"([{"id":5,"name":"b","primaryStyleId":1,"subStyleId":2,"selectedPerkIds":[],"isEditable":1}])",
       "element 0: PerkPage.isEditable: expected a boolean, found an integer"},
      {"not a list", R"({"id":5})", "expected an array, found an object"},
  };
  for (const auto& c : page_cases) {
    auto r = json::read_text<std::vector<PerkPage>>(c.text);
    if (c.error == nullptr) {
      EXPECT_TRUE(r) << c.name << ": " << r.error();
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error(), c.error) << c.name;
    }
  }
  auto pages = json::read_text<std::vector<PerkPage>>(page_cases[0].text);
  ASSERT_TRUE(pages);
  EXPECT_EQ((*pages)[0].id, 8589934592LL);
  EXPECT_TRUE((*pages)[0].isEditable);
  EXPECT_FALSE((*pages)[1].isEditable);
  EXPECT_FALSE((*pages)[1].current);

  auto inv = json::read_text<PerkInventory>(R"({"ownedPageCount":3,"canAddCustomPage":true,"customPageCount":2})");
  ASSERT_TRUE(inv);
  EXPECT_TRUE(inv->canAddCustomPage);
  auto bare = json::read_text<PerkInventory>("{}");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->canAddCustomPage);
  auto bad = json::read_text<PerkInventory>(R"({"canAddCustomPage":"yes"})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "PerkInventory.canAddCustomPage: expected a boolean, found a string");
}

TEST(RunePage, FindsTheOwnPage) {
  auto page = [](std::int64_t id, std::string name, bool editable) {
    PerkPage p;
    p.id = id;
    p.name = std::move(name);
    p.isEditable = editable;
    return p;
  };
  const struct {
    const char* name;
    std::vector<PerkPage> pages;
    std::optional<std::int64_t> own;
  } cases[] = {
      {"empty list", {}, std::nullopt},
      {"exactly the prefix", {page(1, "QUILLMERE", true)}, 1},
      {"prefix then anything", {page(1, "Runes", true), page(2, "QUILLMERE — Ahri", true)}, 2},
      {"other case, leading blank", {page(1, "Quillmere — Ahri", true), page(2, " QUILLMERE", true)}, std::nullopt},
      {"not editable is passed over", {page(1, "QUILLMERE — Ahri", false), page(2, "QUILLMERE2", true)}, 2},
      {"only a locked one", {page(1, "QUILLMERE", false)}, std::nullopt},
      {"first of two own pages", {page(4, "QUILLMERE b", true), page(3, "QUILLMERE a", true)}, 4},
  };
  for (const auto& c : cases) {
    const PerkPage* own = find_own_rune_page(c.pages);
    EXPECT_EQ(own ? std::optional<std::int64_t>(own->id) : std::nullopt, c.own) << c.name;
  }
}

TEST(RunePage, SkipsOnlyWhenMemoryAndTheListedPageAgree) {
  ApplyRunePageArgs args{"QUILLMERE — Ahri", 8100, 8000, {8112, 8143, 8138}};
  const auto fp = rune_selection_fingerprint(args);
  PerkPage listed;
  listed.id = 42;
  listed.name = "QUILLMERE — Lux";  // the name plays no part
  listed.primaryStyleId = 8100;
  listed.subStyleId = 8000;
  listed.selectedPerkIds = {8112, 8143, 8138};
  listed.isEditable = true;

  const struct {
    const char* name;
    std::optional<LastAppliedRunePage> last;
    void (*change)(PerkPage&);
    bool skip;
  } cases[] = {
      {"written last and unchanged", LastAppliedRunePage{42, fp}, [](PerkPage&) {}, true},
      {"nothing written yet", std::nullopt, [](PerkPage&) {}, false},
      {"another page written last", LastAppliedRunePage{41, fp}, [](PerkPage&) {}, false},
      {"other runes written last", LastAppliedRunePage{42, fp ^ 1}, [](PerkPage&) {}, false},
      {"perks changed by hand", LastAppliedRunePage{42, fp}, [](PerkPage& p) { p.selectedPerkIds[2] = 8135; }, false},
      {"perks reordered by hand", LastAppliedRunePage{42, fp},
       [](PerkPage& p) { std::swap(p.selectedPerkIds[1], p.selectedPerkIds[2]); }, false},
      {"secondary tree changed by hand", LastAppliedRunePage{42, fp}, [](PerkPage& p) { p.subStyleId = 8300; }, false},
      {"another account's page with the same id", LastAppliedRunePage{42, fp},
       [](PerkPage& p) {
         p.primaryStyleId = 8200;
         p.selectedPerkIds = {8214};
       },
       false},
  };
  for (const auto& c : cases) {
    PerkPage p = listed;
    c.change(p);
    EXPECT_EQ(own_page_already_applied(p, args, fp, c.last), c.skip) << c.name;
  }
}

}  // namespace
}  // namespace qm
