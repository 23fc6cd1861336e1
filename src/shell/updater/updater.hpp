#pragma once
// The self-updater's rules: versions and their precedence, the update
// manifest, minisign signatures, the fetches with their limits, and the
// replacement of the program file. The desktop shell's updater plug-in drives
// them from threads of its own; nothing here touches GTK.
//
// Error texts never hold an address (of the manifest or the package) or the
// program's folder: they reach the page, its toasts and its reports.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/json.hpp"

namespace qm::updater {

// ---- versions ------------------------------------------------------------

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers; build metadata is dropped
};

// Strict semantic version ("1.2.3", "0.3.1-rc.1", "1.0.0+build.5").
std::optional<Version> parse_version(std::string_view text);
// Precedence: <0, 0, >0. Build metadata never counts.
int compare(const Version& a, const Version& b);

// ---- minisign ------------------------------------------------------------

struct PublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

// `text` is the base64 of a minisign public-key file (its comment line and
// its key line), as the configuration holds it.
Result<PublicKey> parse_public_key(std::string_view text);

// Checks `signature` (the base64 of a .minisig file) over exactly `bytes`:
// prehashed ("ED", BLAKE2b-512) or legacy ("Ed"), the key id, and the global
// signature over the signature and its trusted comment. The error is
// "update signature is not valid: <why>".
Status verify_signature(const PublicKey& key, std::string_view signature, std::string_view bytes);

// ---- the manifest --------------------------------------------------------

struct Release {
  std::string version;
  Version parsed;
  std::optional<std::string> date;   // `pub_date`
  std::optional<std::string> notes;  // `notes`
  std::string url;                   // the package, https only
  std::string signature;             // base64 of its .minisig
};

// This build's key in the manifest's `platforms`.
std::string_view platform_key();

// Reads a manifest: nothing when its version is not strictly newer than
// `running`; an error (without the "update check failed: " prefix) when it is
// malformed, its version is no semantic version, it names no package for
// `platform` nor a top-level one, or the package is not https.
Result<std::optional<Release>> read_manifest(std::string_view body, const Version& running,
                                             std::string_view platform = platform_key());

// ---- fetching ------------------------------------------------------------

struct FetchLimits {
  std::chrono::milliseconds connect{10'000};
  // A transfer that moves nothing for this long is ended; zero: no such limit.
  std::chrono::milliseconds stall{0};
  std::chrono::milliseconds total{30'000};
  std::size_t max_bytes = 64 * 1024;  // of the decoded body, refused as it arrives
};

// The decided limits: the manifest (connect 10 s, whole 30 s, 64 KiB) and the
// package (connect 10 s, stall 30 s, whole 20 min, 128 MiB).
FetchLimits manifest_limits();
FetchLimits package_limits();

struct FetchOptions {
  FetchLimits limits;
  std::string extra_ca_pem;  // tests only: trusted beside the system store
};

// GET over https with certificates and host names verified, redirects only to
// https. The error is a short cause without any address.
Result<std::string> fetch(const std::string& url, const FetchOptions& options);

// ---- installing ----------------------------------------------------------

// Stages of an install, for the tests that stop it part-way.
enum class InstallStage { temp_created, bytes_written, synced, renamed, done };
using InstallHook = std::function<void(InstallStage)>;

// The decided text for a program folder this user cannot write.
inline constexpr std::string_view system_wide_text =
    "this copy is installed where this user cannot write (a system-wide install): update it with the system's "
    "package manager";

// Ok when this user may replace the program file; else system_wide_text.
Status check_replaceable(const std::filesystem::path& program);

// Replaces the program file with `bytes`: a temporary file in its folder with
// its permission bits, synced, renamed over it, the folder synced. On failure
// the temporary file is gone and the old program is whole. The error is
// "update install failed: <cause>".
Status install_program(const std::filesystem::path& program, std::string_view bytes, const InstallHook& hook = {});

// ---- the service ---------------------------------------------------------

struct Config {
  std::string endpoint;           // empty: not configured
  std::optional<PublicKey> key;   // empty: not configured
  std::string running_version;    // "0.3.0"
  std::filesystem::path program;  // resolved at start
  std::string extra_ca_pem;
  FetchLimits manifest = manifest_limits();
  FetchLimits package = package_limits();
};

inline constexpr std::string_view not_configured_text = "updates are not configured in this build";
inline constexpr std::string_view busy_text = "an update is already being installed";
inline constexpr std::string_view no_such_update_text = "no such update";

// The plug-in's four commands. Each call blocks; callers run it off the main
// thread. Thread-safe.
class Service {
 public:
  explicit Service(Config config);

  // null, or {rid, available, currentVersion, version, date, body}.
  Result<Json> check();
  Status download(std::int64_t rid);
  Status install(std::int64_t rid);
  Status download_and_install(std::int64_t rid);

 private:
  struct Handle {
    Release release;
    std::shared_ptr<const std::string> bytes;  // verified package, after download
  };
  Result<Handle> handle(std::int64_t rid);
  Result<Handle> claim(std::int64_t rid);
  Status fetch_verified(std::int64_t rid, const Handle& h);
  Status install_bytes(std::int64_t rid);

  const Config config_;
  Version running_;
  std::mutex mu_;
  std::int64_t next_rid_ = 1;
  std::map<std::int64_t, Handle> handles_;
  bool busy_ = false;
};

// Parses the configured key text; empty text is "not configured".
// The message is the settings' own for a key that is no minisign key.
Result<std::optional<PublicKey>> configured_key(std::string_view pubkey_text);
inline constexpr std::string_view bad_key_text = "settings: `updater_pubkey` must be a minisign public key";

}  // namespace qm::updater
