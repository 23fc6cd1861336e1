#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/updater/updater.hpp"

namespace qm::updater {

namespace fs = std::filesystem;

namespace {

// strerror's text alone: a filesystem_error's what() would name the folder.
Error failed(int code) { return err("update install failed: " + std::string(std::strerror(code))); }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Status check_replaceable(const fs::path& program) {
  // Replacing the file takes a new entry in its folder and a rename there.
  const fs::path folder = program.parent_path().empty() ? fs::path(".") : program.parent_path();
  // The effective user is the one who would write; AT_EACCESS asks about it.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return err(std::string(system_wide_text));
  struct stat dir {};
  struct stat file {};
  if (::stat(folder.c_str(), &dir) != 0 || ::stat(program.c_str(), &file) != 0) return err(std::string(system_wide_text));
  // In a sticky folder only the file's owner (or the folder's) may rename over it.
  if ((dir.st_mode & S_ISVTX) && ::geteuid() != 0 && ::geteuid() != file.st_uid && ::geteuid() != dir.st_uid) {
    return err(std::string(system_wide_text));
  }
  return ok_status();
}

Status install_program(const fs::path& program, std::string_view bytes, const InstallHook& hook) {
  auto stage = [&](InstallStage s) {
    if (hook) hook(s);
  };
  struct stat old {};
  if (::stat(program.c_str(), &old) != 0) return failed(errno);
  const fs::path folder = program.parent_path().empty() ? fs::path(".") : program.parent_path();

  // Built by appending: GCC 12 at -O3 takes `"." + std::string&&` for an
  // overlapping copy and stops the release build on its warning.
  std::string name = ".";
  name += program.filename().string();
  name += ".update-XXXXXX";
  std::string tmpl = (folder / name).string();
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return failed(errno);
  stage(InstallStage::temp_created);
  auto give_up = [&](int code) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return failed(code);
  };
  if (!write_all(fd, bytes)) return give_up(errno);
  stage(InstallStage::bytes_written);
  // The new file keeps the old one's permission bits (mkstemp made it 0600).
  if (::fchmod(fd, old.st_mode & 07777) != 0) return give_up(errno);
  if (::fsync(fd) != 0) return give_up(errno);
  if (::close(fd) != 0) {
    int code = errno;
    ::unlink(tmpl.c_str());
    return failed(code);
  }
  stage(InstallStage::synced);
  if (::rename(tmpl.c_str(), program.c_str()) != 0) {
    int code = errno;
    ::unlink(tmpl.c_str());
    return failed(code);
  }
  stage(InstallStage::renamed);
  // The rename itself must reach the disk, or a crash could bring the old
  // entry back after the program said it was installed.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return failed(errno);
  int rc = ::fsync(dir);
  int code = errno;
  ::close(dir);
  if (rc != 0) return failed(code);
  stage(InstallStage::done);
  return ok_status();
}

}  // namespace qm::updater
