// The local-file protocol: what lies inside the scope is served, nothing
// else is, however the path is spelled; byte ranges; and the same rule seen
// from the page in the real window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/gtk/asset_scope.hpp"
#include "shell/window_harness.hpp"

namespace qm::test {
namespace {

using desktop::AssetScope;

std::string enc(const std::string& path) {
  std::string out = "/";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string header(const desktop::AssetResponse& r, const std::string& name) {
  for (const auto& [k, v] : r.headers) {
    if (k == name) return v;
  }
  return {};
}

class AssetScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_temp_dir("scope");
    cache_ = root_ / "dragon_cache";
    write_file(cache_ / "img/icon.png", "0123456789");
    write_file(cache_ / "empty.png", "");
    write_file(root_ / "secret.txt", "secret");
    write_file(root_ / "dragon_cache_evil/x.png", "evil");
    fs::create_symlink(root_ / "secret.txt", cache_ / "link-out.png");
    fs::create_symlink("img/icon.png", cache_ / "link-in.png");
    fs::create_directory_symlink(root_, cache_ / "dir-link");
    ::mkfifo((cache_ / "pipe.png").c_str(), 0600);
    ASSERT_TRUE(scope_.allow_directory(cache_));
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_, cache_;
  AssetScope scope_;
};

TEST_F(AssetScopeTest, ServesOnlyRegularFilesInsideTheScope) {
  const std::string c = cache_.string();
  struct Case {
    const char* name;
    std::string path;  // as it stands in the URL
    int status;
  };
  const Case cases[] = {
      {"inside", enc(c + "/img/icon.png"), 200},
      {"inside, empty file", enc(c + "/empty.png"), 200},
      {"a link that stays inside", enc(c + "/link-in.png"), 200},
      {"outside", enc(root_.string() + "/secret.txt"), 403},
      {"dot-dot", enc(c + "/../secret.txt"), 403},
      {"dot-dot back inside", enc(c + "/img/../img/icon.png"), 200},
      {"encoded traversal, decoded once", enc(c + "/%2e%2e/secret.txt"), 404},
      {"raw dot-dot in the URL path", "/" + c.substr(1) + "/../secret.txt", 403},
      {"a link pointing out", enc(c + "/link-out.png"), 403},
      {"a folder link pointing out", enc(c + "/dir-link/secret.txt"), 403},
      {"a sibling folder sharing the prefix", enc(root_.string() + "/dragon_cache_evil/x.png"), 403},
      {"missing inside", enc(c + "/img/missing.png"), 404},
      {"missing outside", enc(root_.string() + "/missing.png"), 403},
      {"the folder itself", enc(c), 403},
      {"a folder inside", enc(c + "/img"), 403},
      {"a pipe", enc(c + "/pipe.png"), 403},
      {"a relative path", enc("img/icon.png"), 403},
      {"a NUL byte", enc(c + "/img/icon.png") + "%00", 403},
      {"a broken escape", enc(c + "/img/icon.png") + "%G1", 403},
  };
  for (const auto& k : cases) {
    auto r = scope_.serve("GET", k.path, std::nullopt);
    EXPECT_EQ(r.status, k.status) << k.name << " " << k.path;
    EXPECT_FALSE(header(r, "Content-Type").empty()) << k.name;
    if (k.status != 200) {
      EXPECT_EQ(r.body.find("secret"), std::string::npos) << k.name;
    }
  }
  auto ok = scope_.serve("GET", enc(c + "/img/icon.png"), std::nullopt);
  EXPECT_EQ(ok.body, "0123456789");
  EXPECT_EQ(header(ok, "Content-Type"), "image/png");
  EXPECT_EQ(header(ok, "Content-Length"), "10");
}

TEST_F(AssetScopeTest, HonoursOneByteRangeAndOnlyGetAndHead) {
  const std::string p = enc(cache_.string() + "/img/icon.png");
  struct Case {
    const char* range;
    int status;
    std::string body, content_range;
  };
  const Case cases[] = {
      {"bytes=2-5", 206, "2345", "bytes 2-5/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=-3", 206, "789", "bytes 7-9/10"},
      {"bytes=-30", 206, "0123456789", "bytes 0-9/10"},
      {"bytes=8-100", 206, "89", "bytes 8-9/10"},
      {"bytes=10-", 416, "", "bytes */10"},
      {"bytes=0-1,4-5", 200, "0123456789", ""},  // several ranges: the whole file
      {"bytes=5-2", 200, "0123456789", ""},      // malformed: ignored
      {"items=1-2", 200, "0123456789", ""},
  };
  for (const auto& k : cases) {
    auto r = scope_.serve("GET", p, std::string_view(k.range));
    EXPECT_EQ(r.status, k.status) << k.range;
    EXPECT_EQ(r.body, k.body) << k.range;
    EXPECT_EQ(header(r, "Content-Range"), k.content_range) << k.range;
  }
  auto head = scope_.serve("HEAD", p, std::nullopt);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(header(head, "Content-Length"), "10");
  EXPECT_EQ(scope_.serve("POST", p, std::nullopt).status, 405);
  EXPECT_EQ(scope_.serve("PUT", p, std::nullopt).status, 405);
}

TEST(AssetScopeEmpty, RefusesEverythingBeforeAFolderIsAllowed) {
  AssetScope scope;
  EXPECT_EQ(scope.serve("GET", enc("/etc/hostname"), std::nullopt).status, 403);
  EXPECT_FALSE(scope.allow_directory("/definitely/not/here"));
}

// A data folder reached through a link (a linked home folder, say): the
// paths the program hands the page are spelled through the link, and they
// are served; the real spelling too; the rule about leaving stays the same.
TEST(AssetScopeLinkedFolder, ServesBothSpellingsAndStillNothingOutside) {
  const auto root = make_temp_dir("scopelink");
  write_file(root / "real/dragon_cache/icon.png", "png");
  write_file(root / "real/secret.txt", "secret");
  fs::create_directory_symlink(root / "real", root / "home");
  AssetScope scope;
  ASSERT_TRUE(scope.allow_directory(root / "home/dragon_cache"));
  const std::string linked = (root / "home").string(), real = (root / "real").string();
  const std::pair<std::string, int> cases[] = {
      {linked + "/dragon_cache/icon.png", 200},
      {real + "/dragon_cache/icon.png", 200},
      {linked + "/dragon_cache/../dragon_cache/icon.png", 200},
      {linked + "/dragon_cache/../secret.txt", 403},
      {linked + "/secret.txt", 403},
      {linked + "/dragon_cache/missing.png", 404},
      {linked + "/dragon_cache", 403},
  };
  for (const auto& [path, status] : cases) EXPECT_EQ(scope.serve("GET", enc(path), std::nullopt).status, status) << path;
  EXPECT_EQ(scope.serve("GET", enc(linked + "/dragon_cache/icon.png"), std::nullopt).body, "png");
  fs::remove_all(root);
}

// The page sees the same rule: a cached image loads, a file outside fails.
TEST(AssetScopeInTheWindow, TheCacheIsOpenToThePageAndNothingElse) {
  const auto data = make_temp_dir("scopewin");
  const auto cache = data / "com.varnel.quillmere/dragon_cache";
  // A 1 x 1 PNG.
  const std::string png(
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
      "c\xf8\xff\xff?\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae\x42\x60\x82",
      67);
  write_file(cache / "icon.png", png);
  write_file(data / "outside.png", png);
  Window::Config cfg;
  cfg.data_home = data;
  Window w(cfg);
  const std::string script = R"js(
    const [paths, done] = arguments;
    Promise.all(paths.map((p) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve("loaded");
      img.onerror = () => resolve("failed");
      img.src = "asset://localhost/" + encodeURIComponent(p);
    }))).then(done);
  )js";
  Json r = w.exec_async(script, Json::array({Json::array(
                                    {(cache / "icon.png").string(), (data / "outside.png").string(),
                                     (cache / "../../outside.png").string(), (cache / "missing.png").string()})}));
  EXPECT_EQ(plain(r), plain(Json::array({"loaded", "failed", "failed", "failed"})));
  w.end();
  fs::remove_all(data);
}

}  // namespace
}  // namespace qm::test
