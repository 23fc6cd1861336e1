// Build-time generator of the embedded page table: every file of the page's
// distribution folder, compressed with brotli, keyed by "/" + its path; the
// SHA-256 hash sources of every script file; per HTML page the hash sources of
// its inline scripts. Writes one C++ source that the program links.
//
//   embed_assets <dist dir> <output.cpp>
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read " + p.string());
  return s.str();
}

std::string brotli(const std::string& raw) {
  size_t out_size = BrotliEncoderMaxCompressedSize(raw.size());
  if (out_size == 0) out_size = raw.size() + 1024;
  std::string out(out_size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const uint8_t*>(raw.data()), &out_size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli failed");
  }
  out.resize(out_size);
  return out;
}

std::string sha256_source(const std::string& bytes) {
  unsigned char md[32];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  unsigned char b64[64];
  int len = EVP_EncodeBlock(b64, md, static_cast<int>(n));
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(len)) + "'";
}

// The bodies of <script> elements without a src attribute.
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> out;
  std::string lower = html;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  size_t pos = 0;
  while ((pos = lower.find("<script", pos)) != std::string::npos) {
    size_t tag_end = lower.find('>', pos);
    if (tag_end == std::string::npos) break;
    std::string tag = lower.substr(pos, tag_end - pos);
    size_t close = lower.find("</script", tag_end);
    if (close == std::string::npos) break;
    if (tag.find(" src") == std::string::npos) out.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    pos = close;
  }
  return out;
}

std::string cpp_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_assets <dist dir> <output.cpp>\n";
    return 2;
  }
  try {
    const fs::path dist = argv[1];
    std::map<std::string, fs::path> files;  // sorted by key: the table is searched by halves
    for (const auto& e : fs::recursive_directory_iterator(dist)) {
      if (!e.is_regular_file()) continue;
      files["/" + fs::relative(e.path(), dist).generic_string()] = e.path();
    }
    if (!files.count("/index.html")) throw std::runtime_error("the page build has no index.html");

    std::ostringstream o;
    o << "// generated at build time from the page's build output; do not edit\n"
         "#include \"shell/gtk/page_assets.hpp\"\n"
         "namespace qm::desktop {\nnamespace {\n";
    std::vector<std::string> global_hashes;
    std::map<std::string, std::vector<std::string>> page_hashes;
    size_t i = 0;
    std::vector<std::pair<std::string, std::pair<size_t, size_t>>> entries;
    for (const auto& [key, path] : files) {
      const std::string raw = read_all(path);
      const std::string packed = brotli(raw);
      o << "const unsigned char file_" << i << "[] = {";
      for (size_t k = 0; k < packed.size(); ++k) {
        if (k % 24 == 0) o << "\n";
        o << static_cast<unsigned>(static_cast<unsigned char>(packed[k])) << ",";
      }
      o << "};\n";
      entries.push_back({key, {packed.size(), raw.size()}});
      const auto ext = path.extension().string();
      if (ext == ".js" || ext == ".mjs") global_hashes.push_back(sha256_source(raw));
      if (ext == ".html") {
        auto& list = page_hashes[key];
        for (const auto& s : inline_scripts(raw)) list.push_back(sha256_source(s));
      }
      ++i;
    }
    o << "const EmbeddedFile files[] = {\n";
    for (size_t k = 0; k < entries.size(); ++k) {
      o << "  {" << cpp_string(entries[k].first) << ", file_" << k << ", " << entries[k].second.first << ", "
        << entries[k].second.second << "},\n";
    }
    o << "};\n";
    o << "const std::string_view global_hashes[] = {";
    for (const auto& h : global_hashes) o << cpp_string(h) << ", ";
    o << "\"\"};\n";
    size_t p = 0;
    for (const auto& [key, list] : page_hashes) {
      o << "const std::string_view page_" << p++ << "[] = {";
      for (const auto& h : list) o << cpp_string(h) << ", ";
      o << "\"\"};\n";
    }
    o << "const EmbeddedPageHashes pages[] = {\n";
    p = 0;
    for (const auto& [key, list] : page_hashes) {
      o << "  {" << cpp_string(key) << ", page_" << p++ << ", " << list.size() << "},\n";
    }
    o << "};\n}  // namespace\n\n"
         "const EmbeddedAssetTable& embedded_page_assets() {\n"
         "  static const EmbeddedAssetTable table{files, "
      << entries.size() << ", global_hashes, " << global_hashes.size() << ", pages, " << page_hashes.size()
      << "};\n  return table;\n}\n}  // namespace qm::desktop\n";

    const fs::path out = argv[2];
    const fs::path tmp = out.string() + ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary);
      f << o.str();
      if (!f) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, out);
  } catch (const std::exception& e) {
    std::cerr << "embed_assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
