// The simulated peers themselves: real TLS under the run's CA, the request
// log, scripted answers and faults. Everything else's tests build on these.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "support/peersim.hpp"
#include "support/wait.hpp"

namespace {

using qm::Json;
using qm::test::Peersim;

struct Call {
  std::string path = "/i/v0/e/";
  std::string body = R"({"event":"app_started"})";
  bool chunked = false;
  const std::string* ca = nullptr;  // the simulator's CA unless set
  // Set to give up on a request that is never answered (curl then ends with
  // CURLE_ABORTED_BY_CALLBACK); a request left alone has the wait limit.
  const std::atomic<bool>* give_up = nullptr;
};

struct Reply {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string headers;  // raw head, lower-cased
  long new_connections = 0;
};

std::size_t append(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

struct Upload {
  const std::string* body;
  std::size_t at = 0;
};

int progress(void* give_up, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(give_up)->load() ? 1 : 0;
}

std::size_t feed(char* out, std::size_t size, std::size_t count, void* state) {
  auto* up = static_cast<Upload*>(state);
  std::size_t n = std::min(size * count, up->body->size() - up->at);
  up->body->copy(out, n, up->at);
  up->at += n;
  return n;
}

// A POST over TLS on `easy` (reused across calls so keep-alive shows).
Reply post(CURL* easy, const Peersim& sim, const Call& call) {
  Reply r;
  std::string url = sim.url("analytics") + call.path;
  const std::string& ca = call.ca ? *call.ca : sim.ca_pem();
  curl_blob blob{const_cast<char*>(ca.data()), ca.size(), CURL_BLOB_COPY};
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  Upload up{&call.body};
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(qm::test::wait_limit).count()));
  if (call.give_up) {
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, call.give_up);
  } else {
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
  }
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // decode gzip answers
  // A server that never sends "100 Continue" would stall past the time-out.
  curl_easy_setopt(easy, CURLOPT_EXPECT_100_TIMEOUT_MS, 60'000L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  if (call.chunked) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, -1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, feed);
    curl_easy_setopt(easy, CURLOPT_READDATA, &up);
  } else {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, call.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r.body);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, append);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &r.headers);
  r.code = curl_easy_perform(easy);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
  curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &r.new_connections);
  curl_slist_free_all(headers);
  for (auto& c : r.headers) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

Reply post_once(const Peersim& sim, const Call& call = {}) {
  CURL* easy = curl_easy_init();
  Reply r = post(easy, sim, call);
  curl_easy_cleanup(easy);
  return r;
}

// A GET of `path` on `peer`, with the given headers.
Reply get(const Peersim& sim, const std::string& peer, const std::string& path, const std::vector<std::string>& head = {}) {
  Reply r;
  CURL* easy = curl_easy_init();
  const std::string url = sim.url(peer) + path;
  const std::string& ca = sim.ca_pem();
  curl_blob blob{const_cast<char*>(ca.data()), ca.size(), CURL_BLOB_COPY};
  curl_slist* headers = nullptr;
  for (const auto& h : head) headers = curl_slist_append(headers, h.c_str());
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 20'000L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r.body);
  r.code = curl_easy_perform(easy);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  return r;
}

std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PeersimTest : public ::testing::Test {
 protected:
  Peersim sim;
};

TEST_F(PeersimTest, AnalyticsAnswersOverTlsUnderItsOwnCaOnly) {
  CURL* easy = curl_easy_init();
  Reply first = post(easy, sim, {});
  ASSERT_EQ(first.code, CURLE_OK) << curl_easy_strerror(first.code);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, R"({"status":1})");
  Reply second = post(easy, sim, {});
  EXPECT_EQ(second.code, CURLE_OK);
  EXPECT_EQ(second.new_connections, 0) << "the connection was not kept alive";
  curl_easy_cleanup(easy);

  // Another root (the League client's real one) must not vouch for it.
  std::ifstream file(QM_SOURCE_DIR "/config/riotgames-root-ca.pem");
  std::stringstream other;
  other << file.rdbuf();
  ASSERT_FALSE(other.str().empty());
  std::string other_ca = other.str();
  Call untrusted;
  untrusted.ca = &other_ca;
  EXPECT_EQ(post_once(sim, untrusted).code, CURLE_PEER_FAILED_VERIFICATION);
}

TEST_F(PeersimTest, LogsEveryRequestWithItsBody) {
  struct Case {
    const char* name;
    Call call;
    long status;
  };
  std::string binary("\xff\x00\x01 not text", 12);
  const Case cases[] = {
      {"sized", {.path = "/i/v0/e/?compression=none", .body = R"({"event":"a"})"}, 200},
      {"chunked", {.body = R"({"event":"b"})", .chunked = true}, 200},
      // Big enough that curl asks "Expect: 100-continue" first.
      {"expect-continue", {.body = R"({"event":")" + std::string(5000, 'x') + R"("})"}, 200},
      {"binary, unknown route", {.path = "/elsewhere", .body = binary}, 404},
      {"not JSON", {.body = "event=a"}, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim.clear();
    Reply r = post_once(sim, c.call);
    ASSERT_EQ(r.code, CURLE_OK) << curl_easy_strerror(r.code);
    EXPECT_EQ(r.status, c.status);
    Json log = sim.requests("analytics");
    ASSERT_EQ(log.size(), 1u);
    const Json& e = log[0];
    EXPECT_EQ(e["method"], "POST");
    EXPECT_EQ(e["path"], c.call.path);
    EXPECT_EQ(e["headers"]["content-type"], "application/json");
    EXPECT_EQ(e["chunked"], c.call.chunked);
    if (c.call.body == binary) {
      EXPECT_EQ(e["body_base64"], "/wABIG5vdCB0ZXh0");
      EXPECT_FALSE(e.contains("body"));
    } else {
      EXPECT_EQ(e["body"], c.call.body);
    }
  }
  sim.clear();
  EXPECT_TRUE(sim.requests().empty());
}

TEST_F(PeersimTest, ScriptedAnswersWinNewestFirstAndExpire) {
  sim.script({{"peer", "analytics"}, {"path_prefix", "/i/"}, {"status", 500}});
  int gz = sim.script({{"peer", "analytics"},
                       {"path", "/i/v0/e/"},
                       {"status", 503},
                       {"headers", {{"Retry-After", "7"}}},
                       {"json", {{"error", "busy"}}},
                       {"gzip", true},
                       {"times", 1}});
  sim.script({{"peer", "analytics"}, {"method", "GET"}, {"status", 418}});  // never matches a POST

  Reply busy = post_once(sim);
  ASSERT_EQ(busy.code, CURLE_OK);
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.body, R"({"error":"busy"})");
  EXPECT_NE(busy.headers.find("content-encoding: gzip"), std::string::npos);
  EXPECT_NE(busy.headers.find("retry-after: 7"), std::string::npos);
  EXPECT_EQ(post_once(sim).status, 500);  // the 503 rule is used up

  Json log = sim.requests("analytics");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["rule"], gz);

  sim.clear();
  EXPECT_EQ(post_once(sim).status, 200);
  EXPECT_THROW(sim.script({{"peer", "nobody"}, {"status", 500}}), std::runtime_error);
  EXPECT_THROW(sim.script({{"peer", "analytics"}, {"fault", "explode"}}), std::runtime_error);
}

TEST_F(PeersimTest, FaultsReachTheClientAsTheyWould) {
  struct Case {
    const char* fault;
    CURLcode code;
  };
  const Case cases[] = {
      {"drop", CURLE_GOT_NOTHING},
      {"close_mid_body", CURLE_PARTIAL_FILE},
      {"malformed_json", CURLE_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    sim.clear();
    sim.script({{"peer", "analytics"}, {"fault", c.fault}, {"times", 1}});
    Reply r = post_once(sim);
    EXPECT_EQ(r.code, c.code) << curl_easy_strerror(r.code);
    if (c.code == CURLE_OK) {
      EXPECT_EQ(r.status, 200);
      EXPECT_FALSE(qm::json::parse(r.body).ok()) << r.body;
    }
    EXPECT_EQ(sim.requests("analytics").size(), 1u) << "a faulted request is still logged";
    EXPECT_EQ(post_once(sim).body, R"({"status":1})") << "the rule outlived its times";
  }
}

// A hung request is logged and never answered, while the peer goes on
// answering others; its client is the one that gives up.
TEST_F(PeersimTest, AHungRequestIsNeverAnswered) {
  sim.script({{"peer", "analytics"}, {"fault", "hang"}, {"times", 1}});
  std::atomic<bool> give_up{false};
  Call hung;
  hung.give_up = &give_up;
  auto pending = std::async(std::launch::async, [&] { return post_once(sim, hung); });
  ASSERT_TRUE(sim.wait_for_requests("analytics"));
  // Later requests are answered: the hung one had its chance meanwhile.
  EXPECT_EQ(post_once(sim).body, R"({"status":1})");
  EXPECT_NE(pending.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the hung request was answered";
  give_up = true;
  Reply r = pending.get();
  EXPECT_EQ(r.code, CURLE_ABORTED_BY_CALLBACK) << curl_easy_strerror(r.code);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(sim.requests("analytics").size(), 2u);
}

// A held request waits, logged and unanswered, until its rule is released;
// then the rule's answer (here the peer's own) goes out. A rule opened for
// good holds no more.
TEST_F(PeersimTest, AHeldRequestIsAnsweredOnceReleased) {
  auto held = sim.hold({{"peer", "analytics"}, {"path", "/i/v0/e/"}});
  auto first = std::async(std::launch::async, [&] { return post_once(sim); });
  auto second = std::async(std::launch::async, [&] { return post_once(sim); });
  ASSERT_TRUE(sim.wait_for_requests("analytics", "/i/v0/e/", 2));
  // Another route is answered: the held ones had their chance meanwhile.
  EXPECT_EQ(post_once(sim, {.path = "/elsewhere"}).status, 404);
  EXPECT_NE(first.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_NE(second.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  Json rules = sim.requests("analytics");
  EXPECT_EQ(rules[0]["rule"], held.id());

  EXPECT_EQ(held.release(), 2);
  for (auto* f : {&first, &second}) {
    Reply r = f->get();
    EXPECT_EQ(r.code, CURLE_OK) << curl_easy_strerror(r.code);
    EXPECT_EQ(r.body, R"({"status":1})");
  }
  EXPECT_EQ(held.release(), 0) << "nothing held";

  // Held again after a plain release; not after one that opens the rule.
  auto third = std::async(std::launch::async, [&] { return post_once(sim); });
  ASSERT_TRUE(sim.wait_for_requests("analytics", "/i/v0/e/", 3));
  EXPECT_EQ(held.release(true), 1);
  EXPECT_EQ(third.get().body, R"({"status":1})");
  EXPECT_EQ(post_once(sim).body, R"({"status":1})");
  EXPECT_THROW(held.release(), std::runtime_error) << "an opened rule is no holding rule";

  // A clear answers what a rule still holds.
  auto last = sim.hold({{"peer", "analytics"}, {"path", "/i/v0/e/"}, {"times", 1}});
  auto fourth = std::async(std::launch::async, [&] { return post_once(sim); });
  ASSERT_TRUE(sim.wait_for_requests("analytics", "/i/v0/e/", 5));
  sim.clear();
  EXPECT_EQ(fourth.get().body, R"({"status":1})");
}

// A delay keeps the answer back: while a long one runs, a later request is
// answered and the delayed one is not. A short one ends with the peer's own
// answer (a delay alone names no other).
TEST_F(PeersimTest, ADelayKeepsThePeersOwnAnswerBack) {
  sim.script({{"peer", "analytics"}, {"path", "/i/v0/e/?slow=1"}, {"delay_ms", 3'600'000}, {"times", 1}});
  std::atomic<bool> give_up{false};
  Call slow;
  slow.path = "/i/v0/e/?slow=1";
  slow.give_up = &give_up;
  auto pending = std::async(std::launch::async, [&] { return post_once(sim, slow); });
  ASSERT_TRUE(sim.wait_for_requests("analytics", "/i/v0/e/?slow=1"));
  EXPECT_EQ(post_once(sim).body, R"({"status":1})");
  EXPECT_NE(pending.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the delayed request was answered";
  give_up = true;
  EXPECT_EQ(pending.get().code, CURLE_ABORTED_BY_CALLBACK);

  const int short_delay = sim.script({{"peer", "analytics"}, {"delay_ms", 300}, {"times", 1}});
  Reply r = post_once(sim);
  EXPECT_EQ(r.code, CURLE_OK) << curl_easy_strerror(r.code);
  EXPECT_EQ(r.body, R"({"status":1})");
  EXPECT_EQ(sim.requests("analytics").back()["rule"], short_delay);
}

TEST(PeersimLifetime, EndsWhenItsInputClosesAndLeavesNoCertificates) {
  Peersim sim({"--quiet"});
  std::filesystem::path ca = sim.ca_path();
  ASSERT_TRUE(std::filesystem::exists(ca));
  EXPECT_TRUE(sim.stop());
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(ca.parent_path().parent_path(), ec));

  // A simulator that cannot start is a failure as soon as it ends, not at
  // the end of the wait for its ready line.
  try {
    Peersim broken({"--peer", "nobody"});
    ADD_FAILURE() << "a simulator with an unknown peer started";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("it ended before it was ready"), std::string::npos) << e.what();
  }
}

// The static-data hosts as the demo runs them: each locale's own documents
// (whatever version the path names), the made-here champion documents beside
// the real ones, and labelled pictures, one per name whichever host draws it.
TEST(PeersimStaticData, EachLocaleItsOwnFilesAndPicturesByName) {
  const std::filesystem::path made = std::filesystem::path(QM_SOURCE_DIR) / "tools/peersim/demo/champions";
  Peersim sim({"--peer", "ddragon", "--peer", "cdragon", "--dragon-drawn-images", "--cdragon-champions", made.string(), "--quiet"});
  const std::string real = QM_REAL_DATA "/";
  const std::string champions = "/latest/plugins/rcp-be-lol-game-data/global/default/v1/champions/";
  struct Case {
    std::string peer, path;
    long status;
    std::string file;  // the bytes expected, when 200
  };
  const Case cases[] = {
      {"ddragon", "/cdn/15.15.1/data/en_US/champion.json", 200, real + "ddragon-15.15.1-en_US-champion.json"},
      {"ddragon", "/cdn/15.12.1/data/en_US/item.json", 200, real + "ddragon-15.15.1-en_US-item.json"},
      {"ddragon", "/cdn/15.12.1/data/pt_BR/runesReforged.json", 200, real + "ddragon-15.12.1-pt_BR-runesReforged.json"},
      {"ddragon", "/cdn/15.15.1/data/de_DE/summoner.json", 404, ""},
      {"cdragon", champions + "145.json", 200, real + "cdragon-v1-champions-145_KaiSa_2021.json"},
      {"cdragon", champions + "103.json", 200, (made / "103.json").string()},
      {"cdragon", champions + "9999.json", 404, ""},
  };
  for (const auto& c : cases) {
    Reply r = get(sim, c.peer, c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(r.body, file_text(c.file)) << c.path;
    }
  }

  const auto picture = [&](const std::string& peer, const std::string& path) {
    Reply r = get(sim, peer, path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_EQ(r.body.substr(0, 8), "\x89PNG\r\n\x1a\n") << path;
    // IHDR: width and height, big-endian, after the signature and the chunk's length and type.
    EXPECT_EQ(r.body.substr(16, 8), std::string("\0\0\0\x40\0\0\0\x40", 8)) << path << ": 64 x 64";
    return r.body;
  };
  const std::string ahri_square = picture("ddragon", "/cdn/15.15.1/img/champion/Ahri.png");
  EXPECT_EQ(picture("cdragon", "/latest/plugins/rcp-be-lol-game-data/global/default/v1/champion-icons/103.png"), ahri_square)
      << "one champion, one picture";
  EXPECT_NE(picture("cdragon", "/latest/plugins/rcp-be-lol-game-data/global/default/v1/champion-icons/64.png"), ahri_square);
  EXPECT_NE(picture("ddragon", "/cdn/15.15.1/img/item/3089.png"), picture("ddragon", "/cdn/15.15.1/img/item/3135.png"));
}

// The statistics relay on a world of one document per champion and lane (the
// demo's): a lane's tier list keeps the world's ranking, a champion page
// without a lane is its main lane's, and a lane it has no figures for answers
// a page without statistics.
TEST(PeersimStatsWorld, EveryReplyFromTheSameFigures) {
  const std::filesystem::path stats = std::filesystem::path(QM_SOURCE_DIR) / "tools/peersim/demo/stats";
  Peersim sim({"--peer", "stats_relay", "--stats-relay-fixtures", stats.string(), "--quiet"});
  std::string relay_key;  // the relay's default test key
  for (int i = 0; i < 16; ++i) relay_key += "5eed";
  const std::vector<std::string> key = {"X-API-Key: " + relay_key};
  const auto json_of = [&](const std::string& path) {
    Reply r = get(sim, "stats_relay", path, key);
    EXPECT_EQ(r.status, 200) << path << ": " << r.body;
    auto parsed = qm::json::parse(r.body);
    return parsed ? *parsed : Json();
  };
  const Json middle = json_of("/tierlist?lane=middle");
  ASSERT_TRUE(middle["champions"].is_array());
  int rank = 0, last_tier = 0;
  for (const auto& row : middle["champions"]) {
    EXPECT_EQ(row["rank"], ++rank) << qm::json::dump(row);
    EXPECT_GE(row["tier"].get<int>(), last_tier) << "a better rank, never a worse tier";
    last_tier = row["tier"].get<int>();
    EXPECT_EQ(row["lane"], "middle");
  }
  const auto ahri_row = std::find_if(middle["champions"].begin(), middle["champions"].end(), [](const Json& r) { return r["slug"] == "ahri"; });
  ASSERT_NE(ahri_row, middle["champions"].end());
  for (const std::string path : {"/champion/ahri?lane=middle", "/champion/ahri"}) {
    const Json page = json_of(path);
    EXPECT_EQ(page["lane"], "middle") << path;
    for (const char* m : {"winRate", "games", "rank", "pickRate"}) EXPECT_EQ(page["stats"][m], (*ahri_row)[m]) << path << " " << m;
    EXPECT_EQ(page["stats"]["rankTotal"], rank);
  }
  const Json off_lane = json_of("/champion/ahri?lane=top");
  EXPECT_EQ(off_lane["lane"], "top");
  EXPECT_EQ(off_lane["champion"]["id"], 103);
  EXPECT_FALSE(off_lane.contains("stats")) << qm::json::dump(off_lane);
  const Json synergy = json_of("/champion/ahri/synergy?tier=gold&region=all&lane=middle&patch=15.15");
  EXPECT_EQ(synergy["synergyStatsByRole"]["middle"], Json::array());
  EXPECT_GT(synergy["synergyStatsByRole"]["support"].size(), 5u);
  EXPECT_EQ(synergy["tier"], "gold");
}

}  // namespace
