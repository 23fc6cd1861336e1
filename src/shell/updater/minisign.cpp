// minisign's formats, checked with libsodium:
//   public key file: "untrusted comment: ...\n" + base64("Ed" | key id (8) | key (32)) + "\n"
//   signature file:  "untrusted comment: ...\n" + base64(alg (2) | key id (8) | signature (64)) + "\n"
//                    "trusted comment: <text>\n" + base64(global signature (64)) + "\n"
// "ED" signs the BLAKE2b-512 of the bytes, legacy "Ed" the bytes themselves;
// the global signature covers the signature followed by the trusted text.
#include <sodium.h>

#include <cstring>

#include "shell/updater/updater.hpp"

namespace qm::updater {

namespace {

bool sodium_ready() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

std::optional<std::string> from_base64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// The lines of a small text file; a final line feed ends the last line, and a
// carriage return before a line feed is dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

Error invalid(std::string_view why) { return err("update signature is not valid: " + std::string(why)); }

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  auto file = from_base64(text);
  if (!file) return err("the public key is not base64");
  auto lines = lines_of(*file);
  if (lines.size() != 2 || !starts_with(lines[0], untrusted_prefix)) return err("the public key is no minisign key file");
  auto key = from_base64(lines[1]);
  if (!key || key->size() != 42 || key->compare(0, 2, "Ed") != 0) return err("the public key is no minisign key file");
  PublicKey out;
  std::memcpy(out.key_id.data(), key->data() + 2, 8);
  std::memcpy(out.key.data(), key->data() + 10, 32);
  return out;
}

Result<std::optional<PublicKey>> configured_key(std::string_view pubkey_text) {
  if (pubkey_text.empty()) return std::optional<PublicKey>();
  auto key = parse_public_key(pubkey_text);
  if (!key) return err(std::string(bad_key_text));
  return std::optional<PublicKey>(*key);
}

Status verify_signature(const PublicKey& key, std::string_view signature, std::string_view bytes) {
  if (!sodium_ready()) return invalid("the signature library could not start");
  auto file = from_base64(signature);
  if (!file) return invalid("the signature is not base64");
  auto lines = lines_of(*file);
  if (lines.size() != 4 || !starts_with(lines[0], untrusted_prefix) || !starts_with(lines[2], trusted_prefix)) {
    return invalid("the signature is no minisign signature file");
  }
  auto sig = from_base64(lines[1]);
  if (!sig || sig->size() != 74) return invalid("the signature line is malformed");
  auto global = from_base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return invalid("the trusted comment's signature is malformed");

  const bool prehashed = sig->compare(0, 2, "ED") == 0;
  if (!prehashed && sig->compare(0, 2, "Ed") != 0) return invalid("unknown signature algorithm");
  if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0) return invalid("it was made with another key");
  const auto* detached = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  int verdict;
  if (prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       nullptr, 0);
    verdict = crypto_sign_verify_detached(detached, digest, sizeof digest, key.key.data());
  } else {
    verdict = crypto_sign_verify_detached(detached, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                          key.key.data());
  }
  if (verdict != 0) return invalid("the package does not match its signature");

  std::string covered(sig->data() + 10, 64);
  covered += lines[2].substr(trusted_prefix.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                                  key.key.data()) != 0) {
    return invalid("the trusted comment does not match its signature");
  }
  return ok_status();
}

}  // namespace qm::updater
