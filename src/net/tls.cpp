#include "net/tls.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <string>

#include "net/pem.hpp"

namespace qm::net {
namespace {

struct Profile {
  std::string tls13;
  std::string tls12;
  std::string groups;
};

// Written once under the flag, read only after the flag is seen set.
Profile installed_profile;
std::once_flag install_once;
std::atomic<bool> installed{false};

}  // namespace

Result<std::vector<X509Ptr>> read_pem_certificates(std::string_view pem) {
  if (pem.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return err("certificate text too large");
  }
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                &BIO_free);
  if (!bio) return err("out of memory reading certificates");
  std::vector<X509Ptr> certs;
  ERR_clear_error();
  for (;;) {
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!cert) break;
    certs.push_back(std::move(cert));
  }
  // The loop ends at the first failure; running out of blocks is the only
  // failure that is the normal end of the text.
  unsigned long last = ERR_peek_last_error();
  bool clean_end = last == 0 || (ERR_GET_LIB(last) == ERR_LIB_PEM && ERR_GET_REASON(last) == PEM_R_NO_START_LINE);
  ERR_clear_error();
  if (!clean_end) return err("damaged certificate in the PEM text");
  if (certs.empty()) return err("no certificate in the PEM text");
  return certs;
}

Status add_certificates(X509_STORE* store, const std::vector<X509Ptr>& certs) {
  for (const auto& cert : certs) {
    if (X509_STORE_add_cert(store, cert.get()) != 1) {
      unsigned long e = ERR_peek_last_error();
      bool duplicate = ERR_GET_LIB(e) == ERR_LIB_X509 && ERR_GET_REASON(e) == X509_R_CERT_ALREADY_IN_HASH_TABLE;
      ERR_clear_error();
      if (!duplicate) return err("could not add a certificate to the trust store");
    }
  }
  return ok_status();
}

bool install_process_tls_profile() {
  bool first = false;
  std::call_once(install_once, [&] {
    installed_profile = Profile{std::string(tls13_suites), std::string(tls12_suites), std::string(tls_groups)};
    installed.store(true, std::memory_order_release);
    first = true;
  });
  return first;
}

Status apply_process_tls_profile(SSL_CTX* ctx) {
  if (!installed.load(std::memory_order_acquire)) return err("no process TLS profile installed");
  const Profile& p = installed_profile;
  bool ok = SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1 &&
            SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION) == 1 &&
            SSL_CTX_set_ciphersuites(ctx, p.tls13.c_str()) == 1 &&
            SSL_CTX_set_cipher_list(ctx, p.tls12.c_str()) == 1 &&
            SSL_CTX_set1_groups_list(ctx, p.groups.c_str()) == 1;
  ERR_clear_error();
  if (!ok) return err("the TLS library refused the process TLS profile");
  return ok_status();
}

Status trust_only_pem(SSL_CTX* ctx, std::string_view pem) {
  auto certs = read_pem_certificates(pem);
  if (!certs) return std::move(certs).take_error();
  X509_STORE* store = X509_STORE_new();
  if (!store) return err("out of memory building a trust store");
  if (auto added = add_certificates(store, *certs); !added) {
    X509_STORE_free(store);
    return added;
  }
  SSL_CTX_set_cert_store(ctx, store);  // takes ownership, drops the default store
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  return ok_status();
}

}  // namespace qm::net
