// Finding the League client: process cases on a folder laid out like /proc,
// the probe of cached credentials, and the simulated client found for real.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "commands/lcu/lcu_internal.hpp"
#include "lcu/lcu_support.hpp"

namespace qm {
namespace {

using test::TempDir;

struct FakeProcess {
  std::string comm;  // as the kernel shows it: at most 15 bytes
  std::vector<std::string> args;
};

// Writes each process as <root>/<pid>/comm and cmdline, pids from 100 up.
void lay_out(const std::filesystem::path& root, const std::vector<FakeProcess>& processes) {
  int pid = 100;
  for (const auto& p : processes) {
    auto dir = root / std::to_string(pid++);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "comm", std::ios::binary) << p.comm << "\n";
    std::ofstream cmdline(dir / "cmdline", std::ios::binary);
    for (const auto& a : p.args) cmdline << a << '\0';
  }
  // What else /proc holds must not confuse the scan.
  std::filesystem::create_directories(root / "self");
  std::ofstream(root / "uptime") << "1.0 1.0\n";
}

const std::string win_path = "C:\\Riot Games\\League of Legends\\LeagueClientUx.exe";

FakeProcess wine_client(std::string port_arg, std::string token_arg) {
  return {"LeagueClientUx.",
          {win_path, "--riotclient-auth-token=other", "--riotclient-app-port=9999", std::move(port_arg),
           std::move(token_arg), "--no-rads"}};
}

TEST(Discovery, ProcessCases) {
  struct Case {
    const char* label;
    std::vector<FakeProcess> processes;
    std::optional<LcuCredentials> expected;
  };
  const FakeProcess bash{"bash", {"/bin/bash", "--app-port=1", "--remoting-auth-token=x"}};
  const Case cases[] = {
      {"the client under Wine", {bash, wine_client("--app-port=51234", "--remoting-auth-token=tokA")},
       LcuCredentials{51234, "tokA"}},
      {"name only: the first argument is the loader",
       {{"LeagueClientUx", {"/usr/bin/wine64-preloader", "--app-port=2", "--remoting-auth-token=t"}}},
       LcuCredentials{2, "t"}},
      {"first argument only, a POSIX path",
       {{"wine64-preload", {"/opt/lol/LeagueClientUx.exe", "--app-port=3", "--remoting-auth-token=t"}}},
       LcuCredentials{3, "t"}},
      {"a rendering process whose name holds the marker",
       {{"LeagueClientUxR", {"C:\\LoL\\LeagueClientUxRender.exe", "--app-port=4", "--remoting-auth-token=r"}}},
       LcuCredentials{4, "r"}},
      {"decoy: the marker in another case",
       {{"leagueclientux.", {"C:\\lol\\leagueclientux.exe", "--app-port=5", "--remoting-auth-token=t"}}},
       std::nullopt},
      {"decoy: the marker only in a folder name",
       {{"wine.exe", {"C:\\LeagueClientUx\\wine.exe", "--app-port=5", "--remoting-auth-token=t"}},
        {"tool", {"/srv/LeagueClientUx/tool", "--app-port=5", "--remoting-auth-token=t"}}},
       std::nullopt},
      {"decoy: another Riot process with both arguments",
       {{"RiotClientServi", {"C:\\Riot\\RiotClientServices.exe", "--app-port=6", "--remoting-auth-token=t"}}},
       std::nullopt},
      {"a kernel thread with the name and no command line", {{"LeagueClientUx.", {}}}, std::nullopt},
      {"port and token on two different processes",
       {{"LeagueClientUx.", {win_path, "--app-port=7"}}, {"LeagueClientUx.", {win_path, "--remoting-auth-token=t"}}},
       std::nullopt},
      {"a port-only process beside a full one",
       {{"LeagueClientUx.", {win_path, "--app-port=7"}}, wine_client("--app-port=8", "--remoting-auth-token=full")},
       LcuCredentials{8, "full"}},
      {"the first port argument is malformed, the second valid",
       {{"LeagueClientUx.", {win_path, "--app-port=12x", "--app-port=1234", "--remoting-auth-token=t"}}},
       std::nullopt},
      {"only the first token argument counts",
       {{"LeagueClientUx.", {win_path, "--remoting-auth-token=first", "--app-port=9", "--remoting-auth-token=second"}}},
       LcuCredentials{9, "first"}},
      {"an empty token", {wine_client("--app-port=10", "--remoting-auth-token=")}, LcuCredentials{10, ""}},
      {"the token kept as it is, blanks included",
       {wine_client("--app-port=11", "--remoting-auth-token= a b ")}, LcuCredentials{11, " a b "}},
      {"a token that is not UTF-8", {wine_client("--app-port=12", "--remoting-auth-token=a\xff")},
       LcuCredentials{12, "a\xEF\xBF\xBD"}},
      {"prefixes further in, or without '=', do not count",
       {{"LeagueClientUx.", {win_path, "x--app-port=13", "--app-port", "--remoting-auth-token=t"}}}, std::nullopt},
      {"a plus sign", {wine_client("--app-port=+8080", "--remoting-auth-token=t")}, LcuCredentials{8080, "t"}},
      {"leading zeros", {wine_client("--app-port=0008080", "--remoting-auth-token=t")}, LcuCredentials{8080, "t"}},
      {"port 0", {wine_client("--app-port=0", "--remoting-auth-token=t")}, LcuCredentials{0, "t"}},
      {"the largest port", {wine_client("--app-port=65535", "--remoting-auth-token=t")}, LcuCredentials{65535, "t"}},
      {"above 65535", {wine_client("--app-port=65536", "--remoting-auth-token=t")}, std::nullopt},
      {"far above, in many digits",
       {wine_client("--app-port=00000000000000000000123456789012345", "--remoting-auth-token=t")}, std::nullopt},
      {"negative", {wine_client("--app-port=-1", "--remoting-auth-token=t")}, std::nullopt},
      {"a blank before the digits", {wine_client("--app-port= 80", "--remoting-auth-token=t")}, std::nullopt},
      {"nothing after the prefix", {wine_client("--app-port=", "--remoting-auth-token=t")}, std::nullopt},
      {"a lone plus", {wine_client("--app-port=+", "--remoting-auth-token=t")}, std::nullopt},
      {"two plus signs", {wine_client("--app-port=++1", "--remoting-auth-token=t")}, std::nullopt},
      {"no process at all", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir root;
    lay_out(root.path(), c.processes);
    ProcessTable table(root.path());
    EXPECT_EQ(discover_lcu(table, std::nullopt), c.expected);
  }
}

TEST(Discovery, RefreshDropsGoneProcessesAndRereadsTheOthers) {
  TempDir root;
  lay_out(root.path(), {wine_client("--app-port=1", "--remoting-auth-token=a"), {"bash", {"/bin/bash"}}});
  ProcessTable table(root.path());
  EXPECT_EQ(discover_lcu(table, std::nullopt), (LcuCredentials{1, "a"}));
  EXPECT_EQ(table.processes().size(), 2u);

  // The client's pid now runs something else; the other process is gone.
  std::filesystem::remove_all(root.path() / "101");
  std::ofstream(root.path() / "100" / "comm") << "sleep\n";
  std::ofstream(root.path() / "100" / "cmdline", std::ios::binary) << "/bin/sleep" << '\0';
  EXPECT_EQ(discover_lcu(table, std::nullopt), std::nullopt);
  ASSERT_EQ(table.processes().size(), 1u);
  EXPECT_EQ(table.processes().at(100).name, "sleep");
}

// A listening socket on 127.0.0.1 that accepts nothing itself (the kernel
// completes connections into its backlog).
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      throw std::runtime_error("cannot listen");
    }
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

TEST(Discovery, CachedCredentialsAreKeptWhileTheirPortAccepts) {
  TempDir root;
  lay_out(root.path(), {wine_client("--app-port=4000", "--remoting-auth-token=fresh")});
  Listener open_port;
  const LcuCredentials cached{open_port.port(), "stale"};

  // The port answers: the cache stands, even though the process table now
  // shows another token, and the table is not read at all.
  ProcessTable table(root.path());
  EXPECT_EQ(discover_lcu(table, cached), cached);
  EXPECT_TRUE(table.processes().empty());

  // Once the port stops accepting, the table decides.
  open_port.close();
  EXPECT_EQ(discover_lcu(table, cached), (LcuCredentials{4000, "fresh"}));
  EXPECT_FALSE(table.processes().empty());

  // Port 0 never accepts a connection.
  EXPECT_EQ(discover_lcu(table, LcuCredentials{0, "x"}), (LcuCredentials{4000, "fresh"}));
}

TEST(Discovery, FindsTheSimulatedClientInProc) {
  test::CliRoot root;
  const std::string tag = "--quillmere-test=" + test::fresh_token();
  test::LcuPeer peer(root, {"--lcu-process", "--lcu-arg=" + tag});
  DiscoveryOptions only_ours;
  only_ours.accept = [&](pid_t, const ProcessEntry& p) {
    return std::find(p.args.begin(), p.args.end(), tag) != p.args.end();
  };
  ProcessTable table;
  auto found = discover_lcu(table, std::nullopt, only_ours);
  EXPECT_EQ(found, peer.credentials());

  // Gone from /proc once the client exits.
  peer.call({{"action", "exit"}});
  EXPECT_EQ(discover_lcu(table, found, only_ours), std::nullopt);
}

}  // namespace
}  // namespace qm
