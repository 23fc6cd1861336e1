#include "shell/gtk/page_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

namespace qm::desktop {

namespace {

const EmbeddedFile* find_file(const EmbeddedAssetTable& t, std::string_view key) {
  auto end = t.files + t.file_count;
  auto it = std::lower_bound(t.files, end, key, [](const EmbeddedFile& f, std::string_view k) { return f.key < k; });
  return it != end && it->key == key ? it : nullptr;
}

std::optional<std::string> decompress(const EmbeddedFile& f) {
  BrotliDecoderState* s = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!s) return std::nullopt;
  std::string out;
  out.reserve(f.size);
  std::array<uint8_t, 4096> window{};
  const uint8_t* next_in = f.data;
  size_t avail_in = 0;
  size_t fed = 0;
  BrotliDecoderResult r;
  for (;;) {
    uint8_t* next_out = window.data();
    size_t avail_out = window.size();
    r = BrotliDecoderDecompressStream(s, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(window.data()), window.size() - avail_out);
    if (r == BROTLI_DECODER_RESULT_SUCCESS || r == BROTLI_DECODER_RESULT_ERROR) break;
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      if (fed == f.size) break;  // the stream ended early
      avail_in = std::min<size_t>(4096, f.size - fed);
      next_in = f.data + fed;
      fed += avail_in;
    }
  }
  BrotliDecoderDestroyInstance(s);
  if (r != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> PageAssets::get(std::string_view key) const {
  const EmbeddedFile* f = find_file(*table_, key);
  if (!f) return std::nullopt;
  return decompress(*f);
}

const EmbeddedFile* PageAssets::find(std::string_view key) const { return find_file(*table_, key); }

std::vector<const EmbeddedFile*> PageAssets::iterate() const {
  std::vector<const EmbeddedFile*> out;
  for (std::size_t i = 0; i < table_->file_count; ++i) out.push_back(&table_->files[i]);
  return out;
}

std::vector<std::string> PageAssets::hashes_of(std::string_view page_key) const {
  std::vector<std::string> out(table_->global_hashes, table_->global_hashes + table_->global_count);
  for (std::size_t i = 0; i < table_->page_count; ++i) {
    const auto& p = table_->pages[i];
    if (p.key == page_key) out.insert(out.end(), p.hashes, p.hashes + p.count);
  }
  return out;
}

std::string csp_header(CspPolicy policy, const std::vector<std::string>& script_hashes) {
  if (!script_hashes.empty()) {
    auto& src = policy["script-src"];
    for (const auto& h : script_hashes) src += (src.empty() ? "" : " ") + h;
  }
  std::string out;
  for (const auto& [name, sources] : policy) {
    if (!out.empty()) out += "; ";
    out += name;
    if (!sources.empty()) out += " " + sources;
  }
  return out;
}

std::string_view content_type_for(std::string_view key) {
  struct Type {
    std::string_view ext, type;
  };
  static constexpr Type types[] = {
      {".html", "text/html"},       {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},         {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},        {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},      {".gif", "image/gif"},         {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},     {".woff", "font/woff"},        {".ttf", "font/ttf"},
      {".otf", "font/otf"},         {".txt", "text/plain"},        {".wasm", "application/wasm"},
  };
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& t : types) {
    if (ends_with(lower, t.ext)) return t.type;
  }
  return "application/octet-stream";
}

std::optional<std::string> percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    if (c == '\0') return std::nullopt;
    out += c;
  }
  return out;
}

namespace {

// The keys a path may name, in the order they are tried.
std::array<std::string, 4> app_candidates(std::string_view encoded_path) {
  std::string_view p = encoded_path;
  if (!p.empty() && p.back() == '/') p.remove_suffix(1);
  std::string path = percent_decode(p).value_or(std::string(p));
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";
  return {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
}

}  // namespace

std::optional<std::size_t> app_path_size(const PageAssets& assets, std::string_view encoded_path) {
  for (const auto& key : app_candidates(encoded_path)) {
    if (const EmbeddedFile* f = assets.find(key)) return f->raw_size;
  }
  return std::nullopt;
}

AppResponse serve_app_path(const PageAssets& assets, std::string_view encoded_path, const CspPolicy& policy) {
  for (const auto& key : app_candidates(encoded_path)) {
    auto bytes = assets.get(key);
    if (!bytes) continue;
    AppResponse r;
    r.content_type = std::string(content_type_for(key));
    r.body = std::move(*bytes);
    if (ends_with(key, ".html")) r.csp = csp_header(policy, assets.hashes_of(key));
    return r;
  }
  AppResponse missing;
  missing.status = 404;
  missing.content_type = "text/plain";
  missing.body = "not found";
  return missing;
}

}  // namespace qm::desktop
