#include "base/url.hpp"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(EncodeUrlComponent, EncodesEveryByteButTheUnreserved) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"Az09-._~", "Az09-._~"},
      {"Player 6", "Player%206"},
      {"J\xC3\xA9", "J%C3%A9"},
      {"a\nb", "a%0Ab"},
      {"name#tag", "name%23tag"},
      {"/?#&=+%", "%2F%3F%23%26%3D%2B%25"},
      {"%20", "%2520"},
      {"\xea\xb0\x80", "%EA%B0%80"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_url_component(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qm
