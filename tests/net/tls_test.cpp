#include "net/tls.hpp"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/tls_server.hpp"

namespace qm::net {
namespace {

using qm::test::CertAndKey;
using qm::test::TestCa;

struct CtxFree {
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
  void operator()(SSL* s) const { SSL_free(s); }
};
using CtxPtr = std::unique_ptr<SSL_CTX, CtxFree>;
using SslPtr = std::unique_ptr<SSL, SslFree>;

std::string hex(unsigned id) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04x", id);
  return buf;
}

// What the server saw in the client's hello.
struct Hello {
  std::vector<std::string> suites;  // IANA names
  std::vector<std::string> groups;  // supported_groups (extension 10)
};

int record_hello(SSL* ssl, int*, void* arg) {
  auto& hello = *static_cast<Hello*>(arg);
  const unsigned char* p = nullptr;
  size_t n = SSL_client_hello_get0_ciphers(ssl, &p);
  for (size_t i = 0; i + 1 < n; i += 2) {
    unsigned id = static_cast<unsigned>(p[i] << 8 | p[i + 1]);
    if (id == 0x00ff) continue;  // TLS_EMPTY_RENEGOTIATION_INFO_SCSV, a signal, not a suite
    const SSL_CIPHER* c = SSL_CIPHER_find(ssl, p + i);
    hello.suites.push_back(c ? SSL_CIPHER_standard_name(c) : hex(id));
  }
  const unsigned char* g = nullptr;
  size_t len = 0;
  if (SSL_client_hello_get0_ext(ssl, 10, &g, &len) == 1 && len >= 2) {
    size_t end = std::min(len, 2 + static_cast<size_t>(g[0] << 8 | g[1]));
    for (size_t i = 2; i + 1 < end; i += 2) {
      unsigned id = static_cast<unsigned>(g[i] << 8 | g[i + 1]);
      hello.groups.push_back(id == 0x1d ? "x25519" : id == 0x17 ? "secp256r1" : id == 0x18 ? "secp384r1" : hex(id));
    }
  }
  return SSL_CLIENT_HELLO_SUCCESS;
}

SSL_CTX* server_ctx(const CertAndKey* leaf) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (leaf) {
    BIO* cb = BIO_new_mem_buf(leaf->cert_pem.data(), static_cast<int>(leaf->cert_pem.size()));
    X509* cert = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
    BIO* kb = BIO_new_mem_buf(leaf->key_pem.data(), static_cast<int>(leaf->key_pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(cb);
    BIO_free(kb);
  }
  return ctx;
}

// Runs a handshake between the two contexts in memory; true when the client
// finished it.
bool handshake(SSL_CTX* client_ctx, SSL_CTX* srv_ctx) {
  SslPtr client(SSL_new(client_ctx));
  SslPtr server(SSL_new(srv_ctx));
  BIO *cbio = nullptr, *sbio = nullptr;
  BIO_new_bio_pair(&cbio, 0, &sbio, 0);
  SSL_set_bio(client.get(), cbio, cbio);
  SSL_set_bio(server.get(), sbio, sbio);
  SSL_set_connect_state(client.get());
  SSL_set_accept_state(server.get());
  bool client_done = false, server_done = false;
  for (int round = 0; round < 20 && !(client_done && server_done); ++round) {
    if (!client_done) {
      int rc = SSL_do_handshake(client.get());
      if (rc == 1) client_done = true;
      else if (SSL_get_error(client.get(), rc) != SSL_ERROR_WANT_READ) break;
    }
    if (!server_done) {
      int rc = SSL_do_handshake(server.get());
      if (rc == 1) server_done = true;
      else if (SSL_get_error(server.get(), rc) != SSL_ERROR_WANT_READ) break;
    }
  }
  ERR_clear_error();
  return client_done;
}

// Process-wide state: the whole life cycle is one test so that no order of
// tests can change what it sees.
TEST(TlsProfile, InstalledOnceThenOfferedExactlyInOrder) {
  CtxPtr client(SSL_CTX_new(TLS_client_method()));
  EXPECT_FALSE(apply_process_tls_profile(client.get()).ok()) << "nothing installed yet";
  EXPECT_TRUE(install_process_tls_profile());
  EXPECT_FALSE(install_process_tls_profile()) << "the first profile stays";
  auto applied = apply_process_tls_profile(client.get());
  ASSERT_TRUE(applied.ok()) << applied.error();
  EXPECT_EQ(SSL_CTX_get_min_proto_version(client.get()), TLS1_2_VERSION);

  Hello hello;
  CtxPtr server(server_ctx(nullptr));
  SSL_CTX_set_client_hello_cb(server.get(), &record_hello, &hello);
  handshake(client.get(), server.get());  // fails later for want of a certificate: the hello is all we need

  const std::vector<std::string> suites = {
      "TLS_AES_256_GCM_SHA384",
      "TLS_AES_128_GCM_SHA256",
      "TLS_CHACHA20_POLY1305_SHA256",
      "TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384",
      "TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256",
      "TLS_ECDHE_ECDSA_WITH_CHACHA20_POLY1305_SHA256",
      "TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384",
      "TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256",
      "TLS_ECDHE_RSA_WITH_CHACHA20_POLY1305_SHA256",
  };
  const std::vector<std::string> groups = {"x25519", "secp256r1", "secp384r1"};
  EXPECT_EQ(hello.suites, suites);
  EXPECT_EQ(hello.groups, groups);
}

TEST(TlsTrust, OnlyThePinnedRootIsTrusted) {
  TestCa root("Pinned Root");
  TestCa other("Other Root");
  CertAndKey leaf = root.issue("DNS:league.invalid");
  CtxPtr server(server_ctx(&leaf));

  struct Case {
    const char* label;
    std::string pem;
    bool pem_ok;
    bool handshake_ok;
  };
  const Case cases[] = {
      {"the issuing root", root.cert_pem(), true, true},
      {"the issuing root among others", other.cert_pem() + root.cert_pem(), true, true},
      {"another root", other.cert_pem(), true, false},
      {"no certificate", "hello", false, false},
      {"a damaged block", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CtxPtr client(SSL_CTX_new(TLS_client_method()));
    auto trusted = trust_only_pem(client.get(), c.pem);
    EXPECT_EQ(trusted.ok(), c.pem_ok);
    if (!trusted.ok()) {
      EXPECT_EQ(trusted.error().find("BEGIN"), std::string::npos);
      continue;
    }
    EXPECT_EQ(handshake(client.get(), server.get()), c.handshake_ok);
  }
}

}  // namespace
}  // namespace qm::net
