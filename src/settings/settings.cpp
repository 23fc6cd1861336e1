#include "settings/settings.hpp"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "json/json.hpp"

namespace qm {

extern const std::string_view default_settings_json;
extern const std::string_view default_lcu_root_certificate;

namespace {

Settings* installed = nullptr;

bool is_lower_hex(std::string_view s) {
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool has_space_or_control(std::string_view s) {
  for (unsigned char c : s) {
    if (c <= 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool is_https_url(std::string_view s) {
  constexpr std::string_view scheme = "https://";
  return s.size() > scheme.size() && s.substr(0, scheme.size()) == scheme && !has_space_or_control(s);
}

int count_pem_certificates(std::string_view pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                               &BIO_free);
  if (!bio) return 0;
  int n = 0;
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    X509_free(cert);
    ++n;
  }
  return n;
}

struct Member {
  std::string_view name;
  std::string Settings::*field;
  enum Kind { origin, url, hex_key, project_key, pem, pem_or_empty, base64 } kind;
};

constexpr Member members[] = {
    {"riot_relay_base_url", &Settings::riot_relay_base_url, Member::origin},
    {"stats_relay_base_url", &Settings::stats_relay_base_url, Member::origin},
    {"relay_api_key", &Settings::relay_api_key, Member::hex_key},
    {"analytics_host", &Settings::analytics_host, Member::origin},
    {"analytics_project_key", &Settings::analytics_project_key, Member::project_key},
    {"ddragon_base_url", &Settings::ddragon_base_url, Member::origin},
    {"cdragon_base_url", &Settings::cdragon_base_url, Member::origin},
    {"queues_url", &Settings::queues_url, Member::url},
    {"lcu_root_certificate", &Settings::lcu_root_certificate, Member::pem},
    {"updater_endpoint", &Settings::updater_endpoint, Member::url},
    {"updater_pubkey", &Settings::updater_pubkey, Member::base64},
    {"extra_ca_certificate", &Settings::extra_ca_certificate, Member::pem_or_empty},
};

// Checks one value; an empty text means "not configured" wherever that is
// allowed. The message never repeats the value.
std::optional<std::string> check(const Member& m, std::string& v) {
  auto fail = [&](std::string_view what) {
    return std::optional<std::string>("settings: `" + std::string(m.name) + "` " + std::string(what));
  };
  switch (m.kind) {
    case Member::origin:
      if (v.empty()) return std::nullopt;
      while (!v.empty() && v.back() == '/') v.pop_back();
      if (!is_https_url(v)) return fail("must be an https:// address");
      return std::nullopt;
    case Member::url:
      if (v.empty()) return std::nullopt;
      if (!is_https_url(v)) return fail("must be an https:// address");
      return std::nullopt;
    case Member::hex_key:
      if (v.empty()) return std::nullopt;
      if (v.size() != 64 || !is_lower_hex(v)) return fail("must be 64 lower-case hexadecimal digits");
      return std::nullopt;
    case Member::project_key:
      for (unsigned char c : v) {
        if (!std::isalnum(c) && c != '_' && c != '-') return fail("must hold only letters, digits, '_' and '-'");
      }
      return std::nullopt;
    case Member::pem:
      if (count_pem_certificates(v) == 0) return fail("must hold at least one PEM certificate");
      return std::nullopt;
    case Member::pem_or_empty:
      if (v.empty()) return std::nullopt;
      if (count_pem_certificates(v) == 0) return fail("must hold at least one PEM certificate");
      return std::nullopt;
    case Member::base64:
      for (unsigned char c : v) {
        if (!std::isalnum(c) && c != '+' && c != '/' && c != '=') return fail("must be base64 text");
      }
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Settings default_settings() {
  auto base = settings_from_json(default_settings_json, Settings{std::string(), std::string(), std::string(),
                                                                 std::string(), std::string(), std::string(),
                                                                 std::string(), std::string(),
                                                                 std::string(default_lcu_root_certificate),
                                                                 std::string(), std::string(), std::string()});
  // The defaults are ours and checked by the tests; a broken build fails loudly.
  if (!base) std::abort();
  return std::move(base).value();
}

Result<Settings> settings_from_json(std::string_view json_text, Settings s) {
  auto doc = json::parse(json_text, json::ParseOptions{8, true});
  if (!doc) return err("settings: " + doc.error());
  if (!doc->is_object()) return err("settings: the file must hold one JSON object");
  for (const auto& [key, value] : doc->items()) {
    const Member* m = nullptr;
    for (const auto& candidate : members) {
      if (candidate.name == key) m = &candidate;
    }
    if (!m) return err("settings: unknown member `" + key + "`");
    if (!value.is_string()) return err("settings: `" + key + "` must be a string");
    s.*(m->field) = value.get<std::string>();
  }
  for (const auto& m : members) {
    if (auto e = check(m, s.*(m.field))) return err(std::move(*e));
  }
  return s;
}

Result<Settings> load_settings() {
  Settings base = default_settings();
  const char* path = std::getenv("QUILLMERE_SETTINGS");
  if (!path || !*path) return base;
  std::ifstream in(path, std::ios::binary);
  if (!in) return err("settings: cannot read the file named by QUILLMERE_SETTINGS");
  std::stringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return err("settings: cannot read the file named by QUILLMERE_SETTINGS");
  return settings_from_json(buf.str(), std::move(base));
}

const Settings& settings() {
  static const Settings fallback = default_settings();
  return installed ? *installed : fallback;
}

void install_settings(Settings s) {
  // Set once at start-up before any thread reads it; never freed.
  installed = new Settings(std::move(s));
}

}  // namespace qm
