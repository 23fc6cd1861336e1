// The embedded page table, the app:// path rules, the configuration the
// program is built with, the access rules, and the context thread's panic path.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <regex>

#include "settings/settings.hpp"
#include "shell/gtk/context.hpp"
#include "shell/gtk/page_assets.hpp"
#include "shell/window_harness.hpp"

namespace qm::test {
namespace {

using namespace desktop;

class Installed : public ::testing::Environment {
 public:
  void SetUp() override { install_settings(default_settings()); }
};
const auto* const installed = ::testing::AddGlobalTestEnvironment(new Installed);

std::string sha256_source(const std::string& bytes) {
  unsigned char md[32];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  unsigned char b64[64];
  int len = EVP_EncodeBlock(b64, md, static_cast<int>(n));
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(len)) + "'";
}

TEST(PageAssets, EveryFileOfThePageBuildIsThereDecompressed) {
  const PageAssets assets(embedded_page_assets());
  const fs::path dist = fs::path(QM_SOURCE_DIR) / "web/dist";
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    ++files;
    const std::string key = "/" + fs::relative(e.path(), dist).generic_string();
    auto got = assets.get(key);
    ASSERT_TRUE(got) << key;
    EXPECT_EQ(*got, read_file(e.path())) << key;
  }
  EXPECT_EQ(assets.iterate().size(), files);

  auto index = assets.get("/index.html");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->rfind("<!DOCTYPE html>", 0), 0u);
  for (const char* miss : {"index.html", "/INDEX.HTML", "/index.html/", "/", ""}) EXPECT_FALSE(assets.get(miss)) << miss;
}

TEST(PageAssets, ThePolicyCarriesTheHashOfEachScriptFile) {
  const PageAssets assets(embedded_page_assets());
  std::vector<std::string> expected;
  for (const auto* f : assets.iterate()) {
    if (f->key.size() > 3 && f->key.substr(f->key.size() - 3) == ".js") expected.push_back(sha256_source(*assets.get(f->key)));
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(assets.hashes_of("/index.html"), expected);  // the start page has no inline script
  for (const auto& h : expected) EXPECT_EQ(h.size(), 53u);
}

TEST(AppScheme, PathsFallBackToTheStartPageWithThePolicyOnHtml) {
  const auto ctx = build_context(embedded_page_assets());
  const auto index = *ctx.assets->get("/index.html");
  struct Case {
    const char* path;
    bool start_page;
  };
  const Case cases[] = {{"/", true},         {"", true},          {"/index.html", true}, {"/settings", true},
                        {"/champion/ahri/", true}, {"/%69ndex.html", true}, {"/favicon.svg", false}};
  for (const auto& c : cases) {
    auto r = serve_app_path(*ctx.assets, c.path, ctx.csp);
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(r.body == index, c.start_page) << c.path;
    EXPECT_EQ(r.csp.has_value(), c.start_page) << c.path;
    // What the scheme decides where to decompress by.
    EXPECT_EQ(app_path_size(*ctx.assets, c.path), r.body.size()) << c.path;
    if (c.start_page) {
      EXPECT_EQ(r.content_type, "text/html");
    }
  }
  EXPECT_EQ(serve_app_path(*ctx.assets, "/favicon.svg", ctx.csp).content_type, "image/svg+xml");

  const std::string policy = *serve_app_path(*ctx.assets, "/", ctx.csp).csp;
  for (const char* d : {"default-src 'self'", "connect-src 'self' ipc: http://ipc.localhost",
                        "font-src 'self' data:", "img-src 'self' asset: http://asset.localhost data: blob:",
                        "style-src 'self' 'unsafe-inline'"}) {
    EXPECT_NE(policy.find(d), std::string::npos) << d;
  }
  EXPECT_TRUE(std::regex_search(policy, std::regex("script-src 'self'( 'sha256-[^']+')+(;|$)"))) << policy;
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
  EXPECT_EQ(policy.find("nonce"), std::string::npos);
}

TEST(Configuration, TheWindowPolicyAndAccessRulesAreThoseCompiledIn) {
  Settings s = default_settings();
  s.analytics_host = "https://relay.example.test/some/path";
  s.updater_endpoint = "https://updates.example.test/latest.json";
  install_settings(s);
  const auto ctx = build_context(embedded_page_assets());
  install_settings(default_settings());

  EXPECT_EQ(ctx.identifier, "com.varnel.quillmere");
  EXPECT_EQ(ctx.package.version_text, "0.3.0");
  EXPECT_EQ(ctx.package.version.minor, 3);
  const WindowConfig* w = ctx.window("main");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->url, "index.html");
  EXPECT_EQ(std::make_pair(w->width, w->height), std::make_pair(1080, 720));
  EXPECT_EQ(std::make_pair(w->min_width, w->min_height), std::make_pair(860, 540));
  EXPECT_TRUE(w->decorations);
  EXPECT_EQ(w->background, (std::array<std::uint8_t, 4>{10, 10, 10, 255}));
  EXPECT_EQ(ctx.csp.size(), 6u);
  EXPECT_EQ(ctx.csp.at("connect-src"), "'self' ipc: http://ipc.localhost https://relay.example.test");
  EXPECT_EQ(ctx.dev_csp.at("script-src"), "'self' 'unsafe-inline' 'unsafe-eval'");
  EXPECT_EQ(ctx.plugins.size(), 1u);
  EXPECT_EQ(ctx.plugins["updater"]["endpoints"], Json::array({"https://updates.example.test/latest.json"}));
  EXPECT_EQ(ctx.access->size(), 113u);
  EXPECT_EQ(ctx.default_icon.rgba.size(), 4096u);
}

TEST(AccessRules, OnlyWindowMainOnLocalPagesAndOnlyTheOpenersSchemes) {
  const auto ctx = build_context(embedded_page_assets());
  const AccessRules& rules = *ctx.access;
  const Caller main{true, "main"}, remote{false, "main"}, other{true, "settings"};
  EXPECT_EQ(rules.check("plugin:process|restart", main), std::nullopt);
  EXPECT_EQ(rules.check("plugin:process|restart", remote), "Command plugin:process|restart not allowed by ACL");
  EXPECT_EQ(rules.check("plugin:process|restart", other), "Command plugin:process|restart not allowed by ACL");
  EXPECT_EQ(rules.check("plugin:process|exit", main), "Command plugin:process|exit not allowed by ACL");
  const std::pair<const char*, bool> urls[] = {
      {"https://example.org", true}, {"HTTP://example.org", true}, {"mailto:a@b.c", true}, {"tel:+123", true},
      {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"https:", false},   {"ftp://x", false},
      {"httpsx://x", false},
  };
  for (const auto& [url, ok] : urls) EXPECT_EQ(rules.opener_allows(url), ok) << url;
}

TEST(ContextThread, RunsOnAnEightMebibyteStack) {
  auto ctx = run_context_thread([] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
    ApplicationContext c;
    c.product_name = std::to_string(size);
    return c;
  });
  EXPECT_GE(std::stoul(ctx.product_name), context_stack_size);
}

TEST(ContextThreadDeathTest, APanicWhileBuildingEndsWith101AndTheFixedLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_context_thread([]() -> ApplicationContext { throw std::runtime_error("broken configuration"); }),
              ::testing::ExitedWithCode(101),
              "broken configuration.*quillmere: the generated application context panicked during creation\n$");
}

}  // namespace
}  // namespace qm::test
