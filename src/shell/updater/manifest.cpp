#include "shell/updater/updater.hpp"

namespace qm::updater {

namespace {

std::optional<std::string> text_member(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool is_https(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

std::string_view platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

Result<std::optional<Release>> read_manifest(std::string_view body, const Version& running, std::string_view platform) {
  auto doc = json::parse(body, json::ParseOptions{16, false});
  if (!doc) return err("the manifest is not JSON (" + doc.error() + ")");
  if (!doc->is_object()) return err("the manifest is not a JSON object");

  Release r;
  auto version = text_member(*doc, "version");
  if (!version) return err("the manifest has no version");
  auto parsed = parse_version(*version);
  if (!parsed) return err("the manifest's version is not a semantic version");
  // Downgrades and the same version are never offered.
  if (compare(*parsed, running) <= 0) return std::optional<Release>();
  r.version = *version;
  r.parsed = std::move(*parsed);
  r.date = text_member(*doc, "pub_date");
  r.notes = text_member(*doc, "notes");

  const Json* package = nullptr;
  if (auto p = doc->find("platforms"); p != doc->end() && p->is_object()) {
    if (auto entry = p->find(std::string(platform)); entry != p->end() && entry->is_object()) package = &*entry;
  }
  if (!package && (doc->contains("url") || doc->contains("signature"))) package = &*doc;
  if (!package) return err("the manifest has no package for this platform");
  auto url = text_member(*package, "url");
  auto signature = text_member(*package, "signature");
  if (!url || !signature) return err("the manifest's package has no url or no signature");
  if (!is_https(*url)) return err("the manifest's package is not served over https");
  r.url = std::move(*url);
  r.signature = std::move(*signature);
  return std::optional<Release>(std::move(r));
}

}  // namespace qm::updater
