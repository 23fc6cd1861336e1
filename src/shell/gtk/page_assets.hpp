#pragma once
// The page's files, compiled into the program brotli-compressed, and how the
// app:// origin serves them. Nothing here touches GTK, so it is tested alone.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::desktop {

struct EmbeddedFile {
  std::string_view key;  // "/" + path below the page's build folder
  const unsigned char* data;
  std::size_t size;      // stored (compressed) bytes
  std::size_t raw_size;  // bytes once decompressed
};

struct EmbeddedPageHashes {
  std::string_view key;
  const std::string_view* hashes;
  std::size_t count;
};

// Generated at build time; files and pages sorted by key.
struct EmbeddedAssetTable {
  const EmbeddedFile* files;
  std::size_t file_count;
  const std::string_view* global_hashes;  // one hash source per script file
  std::size_t global_count;
  const EmbeddedPageHashes* pages;  // inline-script hash sources per HTML page
  std::size_t page_count;
};

const EmbeddedAssetTable& embedded_page_assets();

// Directive name -> sources. Sorted, but nothing may rely on the order.
using CspPolicy = std::map<std::string, std::string>;

class PageAssets {
 public:
  explicit PageAssets(const EmbeddedAssetTable& table) : table_(&table) {}

  // The file's bytes, decompressed anew; nothing for a missing key or bytes
  // that do not decode.
  std::optional<std::string> get(std::string_view key) const;

  // The entry itself, still compressed; nothing for a missing key.
  const EmbeddedFile* find(std::string_view key) const;

  // Every entry, still compressed, in table order.
  std::vector<const EmbeddedFile*> iterate() const;

  // The global hash sources followed by the page's own.
  std::vector<std::string> hashes_of(std::string_view page_key) const;

 private:
  const EmbeddedAssetTable* table_;
};

// The policy as one header value, with the page's script hashes added to
// script-src.
std::string csp_header(CspPolicy policy, const std::vector<std::string>& script_hashes);

std::string_view content_type_for(std::string_view key);

struct AppResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::optional<std::string> csp;  // set for HTML
};

// One request of the app:// origin by its (still encoded) path: a trailing
// "/" dropped, decoded, tried as is, with ".html", with "/index.html", and in
// the end the start page.
AppResponse serve_app_path(const PageAssets& assets, std::string_view encoded_path, const CspPolicy& policy);

// The decompressed size of the file serve_app_path answers a path with;
// nothing when it answers "not found".
std::optional<std::size_t> app_path_size(const PageAssets& assets, std::string_view encoded_path);

// Percent-decodes once; nothing when an escape is malformed or yields NUL.
std::optional<std::string> percent_decode(std::string_view s);

}  // namespace qm::desktop
