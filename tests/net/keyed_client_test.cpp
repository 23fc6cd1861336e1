// The client both relays send their key through, and the redaction of the
// key from what comes back. The redirect rule itself is the HTTP client's
// (http_test); here: which client carries the key, and what a text keeps.
#include <gtest/gtest.h>

#include "net/keyed.hpp"

namespace qm::net {
namespace {

TEST(KeyedClient, NeverFollowsARedirectToAnotherOrigin) {
  ClientOptions shared_options;
  shared_options.extra_ca_pem = "";
  shared_options.stall_timeout = std::chrono::seconds(7);
  HttpClient shared(shared_options);
  ASSERT_EQ(shared.options().redirects, Redirects::follow_https);

  HttpClient keyed = keyed_client(shared);
  EXPECT_EQ(keyed.options().redirects, Redirects::same_origin_only);
  EXPECT_EQ(keyed.options().stall_timeout, std::chrono::seconds(7)) << "the shared client's other settings";
  EXPECT_EQ(keyed.options().trust, shared.options().trust);

  // One keyed client for a set of settings: a copy of the shared client, or
  // another client with the same settings, finds the same one (and its pool).
  HttpClient copy = shared;
  EXPECT_EQ(&keyed_client(copy).options(), &keyed.options());
  EXPECT_EQ(&keyed_client(HttpClient(shared_options)).options(), &keyed.options());
  ClientOptions other = shared_options;
  other.connect_timeout = std::chrono::milliseconds(1234);
  HttpClient other_keyed = keyed_client(HttpClient(other));
  EXPECT_NE(&other_keyed.options(), &keyed.options());
  EXPECT_EQ(other_keyed.options().connect_timeout, std::chrono::milliseconds(1234));

  // A client that follows no redirect to another origin already is its own.
  for (Redirects r : {Redirects::same_origin_only, Redirects::none}) {
    ClientOptions o;
    o.redirects = r;
    HttpClient strict(o);
    EXPECT_EQ(&keyed_client(strict).options(), &strict.options());
  }
}

TEST(KeyedClient, TheKeyNeverStaysInAText) {
  struct Case {
    const char* label;
    const char* text;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"no key in the text", "upstream said no", "k3y", "upstream said no"},
      {"the key alone", "k3y", "k3y", "<redacted>"},
      {"every occurrence", "k3y and k3y again", "k3y", "<redacted> and <redacted> again"},
      {"back to back", "k3yk3y", "k3y", "<redacted><redacted>"},
      {"in a JSON body", R"({"error":"bad key k3y"})", "k3y", R"({"error":"bad key <redacted>"})"},
      {"overlapping copies: the first is cut, the rest is no key", "aaa", "aa", "<redacted>a"},
      {"a key that holds the marker is not looped on", "x<redacted>x", "<redacted>", "x<redacted>x"},
      {"case differs: another text", "K3Y", "k3y", "K3Y"},
      {"an empty key leaves the text", "anything", "", "anything"},
      {"an empty text", "", "k3y", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(without_key(c.text, c.key), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace qm::net
