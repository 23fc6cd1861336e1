#pragma once
// Reading PEM certificates into OpenSSL objects, shared by the TLS profile and
// the HTTP client's extra trust anchors. Internal to src/net.
#include <openssl/x509.h>

#include <memory>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace qm::net {

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// Every certificate in the text, in order. Fails when there is none or when a
// block is damaged; the error names neither the text nor its position.
Result<std::vector<X509Ptr>> read_pem_certificates(std::string_view pem);

// Adds the certificates to the store; one that is there already is no error.
Status add_certificates(X509_STORE* store, const std::vector<X509Ptr>& certs);

}  // namespace qm::net
