#pragma once
// The local-file protocol (asset://localhost/<percent-encoded absolute path>):
// the folders the page may read, and how one request is answered. Empty at
// start; set-up adds the static-data cache. Safe from any thread.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::desktop {

struct AssetResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type always among them
  std::string body;                                            // empty for HEAD
};

class AssetScope {
 public:
  // Allows `dir` and everything below it. The folder must exist. Paths below
  // it are served whether they are spelled through `dir` as given (the paths
  // the program hands the page are built from it) or through its real
  // location, when a link lies on the way.
  bool allow_directory(const std::filesystem::path& dir);

  // Answers one request. `encoded_path` is the URL's path after the host
  // ("/%2Fhome%2F..."), `range` the Range header if any. Blocking file work:
  // call it off the main thread.
  AssetResponse serve(std::string_view method, std::string_view encoded_path,
                      std::optional<std::string_view> range) const;

 private:
  struct Folder {
    std::filesystem::path spelled;  // absolute, as allowed
    std::filesystem::path real;     // canonical: what is opened
  };
  mutable std::mutex mutex_;
  std::vector<Folder> dirs_;
};

}  // namespace qm::desktop
