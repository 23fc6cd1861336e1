#pragma once
// The process TLS profile: the cipher suites and key-exchange groups that every
// TLS connection the program builds itself offers, in order of preference.
#include <openssl/ssl.h>

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace qm::net {

// TLS 1.3 suites, then TLS 1.2 suites (OpenSSL names), and the groups.
inline constexpr std::string_view tls13_suites =
    "TLS_AES_256_GCM_SHA384:TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256";
inline constexpr std::string_view tls12_suites =
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-CHACHA20-POLY1305:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-CHACHA20-POLY1305";
inline constexpr std::string_view tls_groups = "X25519:P-256:P-384";

// Installs the profile as the process default. Returns false when one was
// installed before; the first one stays.
bool install_process_tls_profile();

// Applies the installed profile to a context (TLS 1.2 minimum).
Status apply_process_tls_profile(SSL_CTX* ctx);

// Trusts only the given PEM root(s) in `ctx`, no default paths, and turns
// peer verification on. Fails when the text holds no certificate or a damaged one.
Status trust_only_pem(SSL_CTX* ctx, std::string_view pem);

}  // namespace qm::net
