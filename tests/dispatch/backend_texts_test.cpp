// The back end's texts that the page knows (tests/data/backend_texts.json,
// which the page's messages module is checked against): each row is compared
// with the back end's real answer by a native test, most of them where the
// answer's own case is already set up, the rest here.
#include "support/backend_texts.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dispatch/commands.hpp"
#include "net/http.hpp"

namespace qm {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BackendTexts, EveryRowIsComparedWithTheBackEndsAnswerSomewhere) {
  std::string sources;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(QM_SOURCE_DIR) + "/tests")) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".hpp")) sources += read_file(entry.path());
  }
  ASSERT_FALSE(test::backend_text_rows().empty());
  for (const auto& row : test::backend_text_rows()) {
    const auto key = row.at("key").get<std::string>();
    if (row.contains("unchecked")) {
      EXPECT_FALSE(row.at("unchecked").get<std::string>().empty()) << key << " is unchecked without a reason";
      EXPECT_EQ(sources.find("backend_text(\"" + key + "\")"), std::string::npos) << key << " is checked after all";
      continue;
    }
    EXPECT_NE(sources.find("backend_text(\"" + key + "\")"), std::string::npos)
        << "no native test compares the back end's answer with the row " << key;
  }
}

TEST(BackendTexts, AnUnknownCommand) {
  // The text both hosts answer with when the table has no such command.
  EXPECT_EQ(command_not_found("nope_not_a_command"), test::backend_text("commandNotFound"));
}

TEST(BackendTexts, ARequestToAPortNobodyListensOn) {
  // A port just taken from the system and given back again.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
  ::close(fd);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  auto r = net::HttpClient().send_blocking(net::Request("GET", url));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), test::backend_text("couldNotConnect"));
}

}  // namespace
}  // namespace qm
