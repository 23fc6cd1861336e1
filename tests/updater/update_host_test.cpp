// The updater against the simulated update host: a release found, fetched,
// verified and installed; and every way the host or the network can fail,
// each with its own error and nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "shell/updater/updater.hpp"
#include "support/backend_texts.hpp"
#include "support/peersim.hpp"
#include "support/wait.hpp"
#include "updater/minisign_tool.hpp"

namespace qm::updater {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::base64;
using test::slurp;
using test::spill;

class UpdateHost : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    sim_ = new test::Peersim({"--peer", "update_host"});
    keys_ = new test::TempDir();
    key_ = new test::MinisignKey(keys_->path());
  }
  static void TearDownTestSuite() {
    delete key_;
    delete keys_;
    delete sim_;
  }
  void SetUp() override {
    sim_->clear();
    sim_->call_peer("update_host", {{"action", "clear"}});
    program_ = dir_.path() / "quillmere";
    spill(program_, "old program");
    ::chmod(program_.c_str(), 0755);
  }

  Config config(bool trust_test_ca = true) {
    Config c;
    c.endpoint = sim_->url("update_host") + "/latest.json";
    c.key = *parse_public_key(key_->pubkey());
    c.running_version = "0.3.0";
    c.program = program_;
    if (trust_test_ca) c.extra_ca_pem = sim_->ca_pem();
    // The decided limits, but for the package's size and its whole time.
    c.package.total = test::wait_limit;
    c.package.max_bytes = 1 << 20;
    return c;
  }
  // A host that stops answering on purpose is given up on by one limit,
  // shortened here so that the silence costs seconds. Only the silence ends
  // there, so how soon the limit comes does not change a verdict; every
  // other limit stays generous.
  static Config silent_manifest(Config c) {
    c.manifest.total = 3s;
    return c;
  }
  static Config stalling_package(Config c) {
    c.package.stall = 2s;
    return c;
  }

  Json publish(const std::string& version, const std::string& bytes, Json extra = Json::object()) {
    Json body = {{"action", "publish"}, {"version", version}, {"notes", "Fixes."},
                 {"package_base64", base64(bytes)}, {"signature", key_->sign(bytes)}};
    for (auto& [k, v] : extra.items()) body[k] = v;
    if (body.contains("package_size")) body.erase("package_base64");
    return sim_->call_peer("update_host", body);
  }

  int package_requests() {
    int n = 0;
    for (const auto& r : sim_->requests("update_host")) {
      if (r["path"].get<std::string>().rfind("/releases/", 0) == 0) ++n;
    }
    return n;
  }

  // What every failure must keep: no address, no program folder; the old
  // program whole and alone in its folder.
  void expect_clean_failure(const std::string& error) {
    EXPECT_EQ(error.find("127.0.0.1"), std::string::npos) << error;
    EXPECT_EQ(error.find(std::to_string(sim_->port("update_host"))), std::string::npos) << error;
    EXPECT_EQ(error.find(dir_.path().string()), std::string::npos) << error;
    EXPECT_EQ(slurp(program_), "old program");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++entries;
    EXPECT_EQ(entries, 1);
  }

  static test::Peersim* sim_;
  static test::TempDir* keys_;
  static test::MinisignKey* key_;
  test::TempDir dir_;
  fs::path program_;
};

test::Peersim* UpdateHost::sim_ = nullptr;
test::TempDir* UpdateHost::keys_ = nullptr;
test::MinisignKey* UpdateHost::key_ = nullptr;

TEST_F(UpdateHost, FindsVerifiesAndInstallsARelease) {
  const std::string package = "#!/bin/sh\necho new program\n";
  publish("0.3.1", package);
  Service s(config());
  auto found = s.check();
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(found->is_object());
  EXPECT_EQ((*found)["available"], true);
  EXPECT_EQ((*found)["currentVersion"], "0.3.0");
  EXPECT_EQ((*found)["version"], "0.3.1");
  EXPECT_EQ((*found)["body"], "Fixes.");
  EXPECT_TRUE((*found)["date"].is_null());
  const auto rid = (*found)["rid"].get<std::int64_t>();

  // Installing before downloading, and handles never given out.
  auto early = s.install(rid);
  ASSERT_FALSE(early);
  EXPECT_NE(early.error().find("not been downloaded"), std::string::npos);
  EXPECT_EQ(s.download(rid + 100).error(), no_such_update_text);

  ASSERT_TRUE(s.download(rid));
  EXPECT_EQ(slurp(program_), "old program");  // downloading writes nothing
  ASSERT_TRUE(s.install(rid));
  EXPECT_EQ(slurp(program_), package);
  struct stat st {};
  ::stat(program_.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(UpdateHost, NothingNewerIsNull) {
  publish("0.3.0", "same");
  Service s(config());
  auto r = s.check();
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->is_null());
  publish("0.2.0", "older");
  r = s.check();
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->is_null());
}

TEST_F(UpdateHost, CheckFailures) {
  struct Row {
    const char* name;
    std::function<void(UpdateHost&)> arrange;
    const char* error;
    bool trust = true;
    bool silent = false;  // the manifest never comes
  };
  const int port = sim_->port("update_host");
  const Row rows[] = {
      {"hanging manifest",
       [](UpdateHost&) { sim_->script({{"peer", "update_host"}, {"path", "/latest.json"}, {"fault", "hang"}}); },
       test::backend_text("updateCheckFailed").c_str(), true, true},
      {"redirect to http",
       [port](UpdateHost&) {
         sim_->script({{"peer", "update_host"}, {"path", "/latest.json"}, {"status", 302},
                       {"headers", {{"Location", "http://127.0.0.1:" + std::to_string(port) + "/latest.json"}}}});
       },
       "update check failed: the server redirected to an address that is not https"},
      {"oversize manifest",
       [](UpdateHost&) {
         sim_->script({{"peer", "update_host"}, {"path", "/latest.json"}, {"body", std::string(70 * 1024, ' ')}});
       },
       "update check failed: the answer is larger than 64 KiB"},
      {"oversize once decoded",
       [](UpdateHost&) {
         sim_->script({{"peer", "update_host"}, {"path", "/latest.json"}, {"body", std::string(200 * 1024, ' ')},
                       {"gzip", true}});
       },
       "update check failed: the answer is larger than 64 KiB"},
      {"server error",
       [](UpdateHost&) { sim_->script({{"peer", "update_host"}, {"path", "/latest.json"}, {"status", 500}}); },
       "update check failed: the server answered 500"},
      {"malformed manifest",
       [](UpdateHost& t) {
         t.publish("0.3.1", "x");
         sim_->script({{"peer", "update_host"}, {"path", "/latest.json"}, {"fault", "malformed_json"}});
       },
       "update check failed: the manifest is not JSON"},
      {"http package",
       [port](UpdateHost& t) {
         t.publish("0.3.1", "x", {{"url", "http://127.0.0.1:" + std::to_string(port) + "/releases/0.3.1/quillmere"}});
       },
       "update check failed: the manifest's package is not served over https"},
      {"untrusted certificate", [](UpdateHost& t) { t.publish("0.3.1", "x"); },
       "update check failed: the server's certificate is not trusted", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sim_->clear();
    sim_->call_peer("update_host", {{"action", "clear"}});
    row.arrange(*this);
    Service s(row.silent ? silent_manifest(config(row.trust)) : config(row.trust));
    auto r = s.check();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind(row.error, 0), 0u) << r.error();
    expect_clean_failure(r.error());
  }
}

TEST_F(UpdateHost, DownloadFailures) {
  struct Row {
    const char* name;
    std::function<void(UpdateHost&)> arrange;
    const char* error;
    bool stalls = false;  // the package stops coming half-way
  };
  const int port = sim_->port("update_host");
  const Row rows[] = {
      {"stall mid-body", [](UpdateHost& t) { t.publish("0.3.1", std::string(200 * 1024, 'p'), {{"stall_mid_body", true}}); },
       "update download failed: the transfer stalled", true},
      {"oversize package", [](UpdateHost& t) { t.publish("0.3.1", "", {{"package_size", 2 << 20}}); },
       "update download failed: the answer is larger than 1 MiB"},
      {"oversize once decoded",
       [](UpdateHost& t) {
         t.publish("0.3.1", std::string(3 << 20, 'z'));
         sim_->script({{"peer", "update_host"}, {"path_prefix", "/releases/"}, {"gzip", true}});
       },
       "update download failed: the answer is larger than 1 MiB"},
      {"package cut short",
       [](UpdateHost& t) {
         t.publish("0.3.1", std::string(4096, 'p'));
         sim_->script({{"peer", "update_host"}, {"path_prefix", "/releases/"}, {"fault", "close_mid_body"}});
       },
       "update download failed: "},
      {"package redirected to http",
       [port](UpdateHost& t) {
         t.publish("0.3.1", "x");
         sim_->script({{"peer", "update_host"}, {"path_prefix", "/releases/"}, {"status", 301},
                       {"headers", {{"Location", "http://127.0.0.1:" + std::to_string(port) + "/releases/0.3.1/quillmere"}}}});
       },
       "update download failed: the server redirected to an address that is not https"},
      {"package missing",
       [](UpdateHost& t) {
         t.publish("0.3.1", "x");
         sim_->script({{"peer", "update_host"}, {"path_prefix", "/releases/"}, {"status", 404}});
       },
       "update download failed: the server answered 404"},
      {"signature of other bytes",
       [](UpdateHost& t) {
         t.publish("0.3.1", "x", {{"signature", key_->sign("y")}});
       },
       test::backend_text("updateSignature").c_str()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sim_->clear();
    sim_->call_peer("update_host", {{"action", "clear"}});
    row.arrange(*this);
    Service s(row.stalls ? stalling_package(config()) : config());
    auto found = s.check();
    ASSERT_TRUE(found) << found.error();
    ASSERT_TRUE(found->is_object());
    auto st = s.download_and_install((*found)["rid"].get<std::int64_t>());
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().rfind(row.error, 0), 0u) << st.error();
    expect_clean_failure(st.error());
  }
}

TEST_F(UpdateHost, OneDownloadAtATime) {
  publish("0.3.1", std::string(200 * 1024, 'p'));
  Service s(config());
  auto found = s.check();
  ASSERT_TRUE(found && found->is_object());
  const auto rid = (*found)["rid"].get<std::int64_t>();
  std::future<Status> first;
  // The host keeps the package back until the other asks have been answered
  // (declared after the future: a failed assertion opens it first).
  auto held = sim_->hold({{"peer", "update_host"}, {"path_prefix", "/releases/"}});
  first = std::async(std::launch::async, [&] { return s.download(rid); });
  // Once the host has been asked for the package, the first is under way.
  ASSERT_TRUE(test::wait_until([&] { return package_requests() > 0; }));
  ASSERT_EQ(package_requests(), 1);
  EXPECT_EQ(s.download(rid).error(), busy_text);
  EXPECT_EQ(s.download_and_install(rid).error(), busy_text);
  EXPECT_EQ(s.install(rid).error(), busy_text);
  EXPECT_EQ(held.release(true), 1);
  auto done = first.get();
  EXPECT_TRUE(done) << done.error();
  EXPECT_EQ(package_requests(), 1);
}

TEST_F(UpdateHost, NotConfigured) {
  Config c = config();
  c.endpoint.clear();
  EXPECT_EQ(Service(c).check().error(), not_configured_text);
  c = config();
  c.key.reset();
  EXPECT_EQ(Service(c).check().error(), not_configured_text);
  EXPECT_TRUE(sim_->requests("update_host").empty());
}

TEST_F(UpdateHost, ASystemWideInstallFailsBeforeDownloading) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  publish("0.3.1", "new program");
  // The program's folder belongs to root; the child runs as nobody.
  ::chmod(dir_.path().c_str(), 0755);
  Config c = config();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    Service s(c);
    auto found = s.check();
    if (!found || !found->is_object()) ::_exit(11);
    auto st = s.download_and_install((*found)["rid"].get<std::int64_t>());
    ::_exit(!st && st.error() == test::backend_text("updateSystemWide") ? 0 : 12);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(package_requests(), 0);
  expect_clean_failure("");
}

TEST(UpdateLimits, TheDecidedValues) {
  const FetchLimits m = manifest_limits(), p = package_limits();
  EXPECT_EQ(m.connect, 10s);
  EXPECT_EQ(m.total, 30s);
  EXPECT_EQ(m.max_bytes, 64u * 1024);
  EXPECT_EQ(p.connect, 10s);
  EXPECT_EQ(p.stall, 30s);
  EXPECT_EQ(p.total, 20min);
  EXPECT_EQ(p.max_bytes, 128u << 20);
}

}  // namespace
}  // namespace qm::updater
