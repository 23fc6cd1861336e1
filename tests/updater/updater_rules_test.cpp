// The updater's rules: version precedence, the manifest, minisign signatures
// made by the real tool, and the replacement of the program file (with the
// process killed part-way, and as a user who may not write the folder).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "shell/updater/updater.hpp"
#include "updater/minisign_tool.hpp"

namespace qm::updater {
namespace {

namespace fs = std::filesystem;
using test::base64;
using test::MinisignKey;
using test::slurp;
using test::spill;
using test::TempDir;

Version v(std::string_view text) {
  auto parsed = parse_version(text);
  if (!parsed) throw std::runtime_error("bad test version");
  return *parsed;
}

TEST(Versions, ParseAndPrecedence) {
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "v1.2.3", "1.2.x", "1.2.3+",
                          "1.2.3-a..b", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_version(bad)) << bad;
  }
  // Each row: lower, higher (the precedence list of semantic versioning).
  const std::pair<const char*, const char*> ordered[] = {
      {"1.0.0-alpha", "1.0.0-alpha.1"}, {"1.0.0-alpha.1", "1.0.0-alpha.beta"}, {"1.0.0-alpha.beta", "1.0.0-beta"},
      {"1.0.0-beta.2", "1.0.0-beta.11"}, {"1.0.0-rc.1", "1.0.0"},             {"0.3.0", "0.3.1-rc.1"},
      {"0.3.0-rc.1", "0.3.0"},          {"0.9.9", "0.10.0"},                  {"1.9.0", "2.0.0"},
  };
  for (auto [lo, hi] : ordered) {
    EXPECT_LT(compare(v(lo), v(hi)), 0) << lo << " < " << hi;
    EXPECT_GT(compare(v(hi), v(lo)), 0) << hi << " > " << lo;
  }
  EXPECT_EQ(compare(v("1.0.0+build.1"), v("1.0.0+other")), 0);
}

TEST(Manifest, WhatIsOffered) {
  const Version running = v("0.3.0");
  const std::string sig = "c2ln";
  auto pkg = [&](const std::string& url) { return R"({"url":")" + url + R"(","signature":")" + sig + R"("})"; };
  struct Row {
    const char* name;
    std::string body;
    std::optional<std::string> offered_url;  // nothing: not offered
    const char* error = nullptr;
  };
  const Row rows[] = {
      {"platform key", R"({"version":"0.3.1","notes":"n","pub_date":"2026-01-01T00:00:00Z","platforms":{"linux-x86_64":)" +
                           pkg("https://h/p") + R"(,"windows-x86_64":)" + pkg("https://h/w") + "}}",
       "https://h/p"},
      {"top-level fallback", R"({"version":"0.3.1","url":"https://h/top","signature":"c2ln","platforms":{"darwin":)" +
                                 pkg("https://h/d") + "}}",
       "https://h/top"},
      {"platform key over the top level",
       R"({"version":"0.3.1","url":"https://h/top","signature":"c2ln","platforms":{"linux-x86_64":)" + pkg("https://h/p") + "}}",
       "https://h/p"},
      {"neither", R"({"version":"0.3.1","platforms":{"darwin":)" + pkg("https://h/d") + "}}", std::nullopt,
       "no package for this platform"},
      {"http url", R"({"version":"0.3.1","url":"http://h/p","signature":"c2ln"})", std::nullopt, "not served over https"},
      {"no signature", R"({"version":"0.3.1","url":"https://h/p"})", std::nullopt, "no url or no signature"},
      {"non-semver", R"({"version":"0.3.1.2","url":"https://h/p","signature":"c2ln"})", std::nullopt,
       "not a semantic version"},
      {"no version", R"({"url":"https://h/p","signature":"c2ln"})", std::nullopt, "has no version"},
      {"not JSON", R"({"version":)", std::nullopt, "not JSON"},
      {"not an object", R"(["0.3.1"])", std::nullopt, "not a JSON object"},
      {"equal", R"({"version":"0.3.0","url":"https://h/p","signature":"c2ln"})", std::nullopt},
      {"older", R"({"version":"0.2.9","url":"https://h/p","signature":"c2ln"})", std::nullopt},
      {"newer", R"({"version":"1.0.0","url":"https://h/p","signature":"c2ln"})", "https://h/p"},
      {"0.3.1-rc.1 is offered", R"({"version":"0.3.1-rc.1","url":"https://h/p","signature":"c2ln"})", "https://h/p"},
      {"0.3.0-rc.1 is not", R"({"version":"0.3.0-rc.1","url":"https://h/p","signature":"c2ln"})", std::nullopt},
      // An older manifest is not offered even when its package is unusable.
      {"older with http url", R"({"version":"0.1.0","url":"http://h/p"})", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto r = read_manifest(row.body, running, "linux-x86_64");
    if (row.error) {
      ASSERT_FALSE(r);
      EXPECT_NE(r.error().find(row.error), std::string::npos) << r.error();
      continue;
    }
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->has_value(), row.offered_url.has_value());
    if (*r) {
      EXPECT_EQ((*r)->url, *row.offered_url);
      EXPECT_EQ((*r)->signature, sig);
    }
  }
  auto full = read_manifest(rows[0].body, running, "linux-x86_64");
  ASSERT_TRUE(full && *full);
  EXPECT_EQ((*full)->version, "0.3.1");
  EXPECT_EQ((*full)->notes, "n");
  EXPECT_EQ((*full)->date, "2026-01-01T00:00:00Z");
}

// The lines of a .minisig text, changed one at a time.
std::string with_line(const std::string& file, int index, const std::function<std::string(std::string)>& change) {
  std::vector<std::string> lines;
  std::stringstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  lines.at(static_cast<std::size_t>(index)) = change(lines.at(static_cast<std::size_t>(index)));
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

std::string flip_in_base64(std::string line, std::size_t byte) {
  // Changes one decoded byte by editing its base64 digit.
  char& c = line.at(byte);
  c = c == 'A' ? 'B' : 'A';
  return line;
}

class Signatures : public ::testing::Test {
 protected:
  TempDir dir;
  MinisignKey key{dir.path(), "main"};
  MinisignKey other{dir.path(), "other"};
  std::string package = std::string(3000, 'x') + "the program";
};

TEST_F(Signatures, Table) {
  auto pk = parse_public_key(key.pubkey());
  ASSERT_TRUE(pk) << pk.error();
  EXPECT_EQ(key.pubkey().size(), 152u);

  const std::string prehashed = key.sign_file(package, false, "timestamp:1 file:quillmere", "made here");
  const std::string legacy = key.sign_file(package, true);
  std::string changed_package = package;
  changed_package[1500] ^= 1;

  struct Row {
    const char* name;
    std::string signature;  // the .minisig text, before base64
    std::string bytes;
    const char* error;      // nullptr: valid
  };
  const Row rows[] = {
      {"prehashed", prehashed, package, nullptr},
      {"legacy", legacy, package, nullptr},
      {"another key id", other.sign_file(package), package, "made with another key"},
      {"a changed package byte", prehashed, changed_package, "does not match its signature"},
      {"legacy, a changed package byte", legacy, changed_package, "does not match its signature"},
      {"changed trusted comment", with_line(prehashed, 2, [](std::string l) { return l + "x"; }), package,
       "trusted comment does not match"},
      {"changed untrusted comment", with_line(prehashed, 0, [](std::string) { return "untrusted comment: other"; }),
       package, nullptr},
      {"signature bytes changed", with_line(prehashed, 1, [](std::string l) { return flip_in_base64(l, 40); }), package,
       "does not match its signature"},
      {"global signature changed", with_line(prehashed, 3, [](std::string l) { return flip_in_base64(l, 10); }), package,
       "trusted comment does not match"},
      {"garbled signature line", with_line(prehashed, 1, [](std::string l) { return "!" + l.substr(1); }), package,
       "signature line is malformed"},
      {"short signature line", with_line(prehashed, 1, [](std::string l) { return l.substr(0, 40); }), package,
       "signature line is malformed"},
      {"unknown algorithm", with_line(prehashed, 1, [](std::string l) { return "AA" + l.substr(2); }), package,
       "unknown signature algorithm"},
      {"wrong first prefix", with_line(prehashed, 0, [](std::string l) { return l.substr(2); }), package,
       "no minisign signature file"},
      {"wrong third prefix", with_line(prehashed, 2, [](std::string l) { return "untrusted" + l.substr(7); }), package,
       "no minisign signature file"},
      {"a line missing", prehashed.substr(0, prehashed.rfind('\n', prehashed.size() - 2) + 1), package,
       "no minisign signature file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto st = verify_signature(*pk, base64(row.signature), row.bytes);
    if (!row.error) {
      EXPECT_TRUE(st) << st.error();
      continue;
    }
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().rfind("update signature is not valid: ", 0), 0u) << st.error();
    EXPECT_NE(st.error().find(row.error), std::string::npos) << st.error();
  }
  // The outer base64 itself garbled.
  auto st = verify_signature(*pk, "%%%" + base64(prehashed), package);
  ASSERT_FALSE(st);
  EXPECT_NE(st.error().find("not base64"), std::string::npos);
}

TEST_F(Signatures, PublicKeys) {
  const std::string file = key.pub_file();
  auto second_line = file.substr(file.find('\n') + 1);
  struct Row {
    const char* name;
    std::string text;
    bool ok;
  };
  const Row rows[] = {
      {"the key file", base64(file), true},
      {"CRLF lines", base64(file.substr(0, file.find('\n')) + "\r\n" + second_line), true},
      {"garbled base64", "!" + base64(file).substr(1), false},
      {"empty", "", false},
      {"wrong comment prefix", base64("comment: x\n" + second_line), false},
      {"key line only", base64(second_line), false},
      {"a signature instead", key.sign(package), false},
      {"short key", base64(file.substr(0, file.size() - 10) + "\n"), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(parse_public_key(row.text).ok(), row.ok);
  }
  // What start-up does with the configured text.
  auto none = configured_key("");
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  auto bad = configured_key(base64("comment: x\n" + second_line));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), bad_key_text);
}

// ---- installing ---------------------------------------------------------------

std::vector<std::string> leftovers(const fs::path& folder, const fs::path& program) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path() != program) out.push_back(e.path().filename().string());
  }
  return out;
}

TEST(Install, ReplacesWithTheOldBits) {
  for (mode_t mode : {0755u, 0750u, 0700u, 04755u}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    const fs::path program = dir.path() / "quillmere";
    spill(program, "old program");
    ASSERT_EQ(::chmod(program.c_str(), mode), 0);
    ASSERT_TRUE(install_program(program, "new program"));
    EXPECT_EQ(slurp(program), "new program");
    struct stat st {};
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_TRUE(leftovers(dir.path(), program).empty());
  }
}

// Runs `body` in a child; its exit code (128 + signal when killed).
int in_child(const std::function<int()>& body, const std::function<void(pid_t)>& parent = {}) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  if (parent) parent(pid);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Install, KilledAtAnyPointLeavesOldOrNewWhole) {
  const std::string old_bytes(256 * 1024, 'o');
  const std::string new_bytes(300 * 1024, 'n');
  const InstallStage stages[] = {InstallStage::temp_created, InstallStage::bytes_written, InstallStage::synced,
                                 InstallStage::renamed, InstallStage::done};
  for (InstallStage at : stages) {
    SCOPED_TRACE(static_cast<int>(at));
    TempDir dir;
    const fs::path program = dir.path() / "quillmere";
    spill(program, old_bytes);
    ::chmod(program.c_str(), 0755);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    int code = in_child(
        [&] {
          ::close(pipe_fds[0]);
          (void)install_program(program, new_bytes, [&](InstallStage s) {
            if (s != at) return;
            char c = 'k';
            (void)::write(pipe_fds[1], &c, 1);
            for (;;) ::pause();  // killed here
          });
          return 3;
        },
        [&](pid_t pid) {
          ::close(pipe_fds[1]);
          char c = 0;
          ASSERT_EQ(::read(pipe_fds[0], &c, 1), 1);
          ::kill(pid, SIGKILL);
          ::close(pipe_fds[0]);
        });
    EXPECT_EQ(code, 128 + SIGKILL);
    const std::string now = slurp(program);
    const bool renamed = at == InstallStage::renamed || at == InstallStage::done;
    EXPECT_EQ(now, renamed ? new_bytes : old_bytes);
    struct stat st {};
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
  }
}

TEST(Install, AFailureLeavesNoTemporaryFile) {
  struct Row {
    const char* name;
    std::function<void(const fs::path& program)> arrange;
    std::function<int(const fs::path& program)> run;  // in a child: 0 when the failure was as expected
  };
  const std::string big(1 << 20, 'b');
  const Row rows[] = {
      {"the disk refuses the bytes", [](const fs::path&) {},
       [&](const fs::path& program) {
         // A file-size limit stands in for a full disk: the write fails part-way.
         ::signal(SIGXFSZ, SIG_IGN);
         rlimit limit{64 * 1024, 64 * 1024};
         ::setrlimit(RLIMIT_FSIZE, &limit);
         auto st = install_program(program, big);
         return !st && st.error().rfind("update install failed: ", 0) == 0 ? 0 : 1;
       }},
      {"the rename is refused",
       [](const fs::path& program) {
         fs::remove(program);
         fs::create_directories(program / "inside");
       },
       [&](const fs::path& program) {
         auto st = install_program(program, big);
         return !st && st.error().find(program.parent_path().string()) == std::string::npos ? 0 : 1;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const fs::path program = dir.path() / "quillmere";
    spill(program, "old program");
    row.arrange(program);
    EXPECT_EQ(in_child([&] { return row.run(program); }), 0);
    EXPECT_TRUE(leftovers(dir.path(), program).empty());
    if (fs::is_regular_file(program)) {
      EXPECT_EQ(slurp(program), "old program");
    }
  }
}

TEST(Install, AFolderTheUserCannotWriteIsASystemWideInstall) {
  // The tests run as root, whom no folder refuses: the check runs in a child
  // that has given up root for an unprivileged user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  TempDir dir;
  const fs::path folder = dir.path() / "system";
  fs::create_directories(folder);
  const fs::path program = folder / "quillmere";
  spill(program, "old program");
  ::chmod(program.c_str(), 0755);
  ::chmod(folder.c_str(), 0755);
  ::chmod(dir.path().c_str(), 0755);
  const fs::path own = dir.path() / "own";
  fs::create_directories(own);
  ::chown(own.c_str(), 65534, 65534);
  spill(own / "quillmere", "old program");
  ::chown((own / "quillmere").c_str(), 65534, 65534);

  int code = in_child([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 10;
    auto refused = check_replaceable(program);
    if (refused || refused.error() != system_wide_text) return 11;
    if (install_program(program, "new")) return 12;
    // The user's own folder is fine.
    if (!check_replaceable(own / "quillmere")) return 13;
    if (!install_program(own / "quillmere", "new")) return 14;
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(slurp(program), "old program");
  EXPECT_TRUE(leftovers(folder, program).empty());
  EXPECT_EQ(slurp(own / "quillmere"), "new");
}

}  // namespace
}  // namespace qm::updater
