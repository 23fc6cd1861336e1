#include "dispatch/app.hpp"

#include <cstdlib>

namespace qm {

Result<std::filesystem::path> default_app_data_dir() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return err("no home directory");
  }
  return base / std::string(app_identifier);
}

}  // namespace qm
