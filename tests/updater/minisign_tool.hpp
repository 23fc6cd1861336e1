#pragma once
// Keys and signatures made by Debian's minisign tool, in a folder of the
// test's own, in the base64 forms the configuration and the manifest hold.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/process.hpp"

namespace qm::test {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spill(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string base64(std::string_view bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += digits[(v >> s) & 63];
  }
  if (i + 1 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16;
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

inline void run_or_throw(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

// One minisign key pair without a password.
class MinisignKey {
 public:
  explicit MinisignKey(const std::filesystem::path& folder, const std::string& name = "key") : dir_(folder) {
    pub_ = dir_ / (name + ".pub");
    sec_ = dir_ / (name + ".sec");
    run_or_throw("minisign -G -W -f -p '" + pub_.string() + "' -s '" + sec_.string() + "'");
  }
  // The configuration's form: base64 of the public-key file.
  std::string pubkey() const { return base64(slurp(pub_)); }
  std::string pub_file() const { return slurp(pub_); }

  // The .minisig text of `bytes` (legacy: the "Ed" form).
  std::string sign_file(std::string_view bytes, bool legacy = false, const std::string& trusted = "",
                        const std::string& untrusted = "") const {
    auto data = dir_ / "payload";
    auto sig = dir_ / "payload.minisig";
    spill(data, bytes);
    std::string cmd = "minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + sec_.string() + "' -m '" +
                      data.string() + "' -x '" + sig.string() + "'";
    if (!trusted.empty()) cmd += " -t '" + trusted + "'";
    if (!untrusted.empty()) cmd += " -c '" + untrusted + "'";
    run_or_throw(cmd);
    return slurp(sig);
  }
  // The manifest's form: base64 of the .minisig file.
  std::string sign(std::string_view bytes, bool legacy = false) const { return base64(sign_file(bytes, legacy)); }

 private:
  std::filesystem::path dir_, pub_, sec_;
};

}  // namespace qm::test
