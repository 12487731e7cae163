#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/decode.h"
#include "support/result.h"

namespace veltrane {

// A directory that cannot be determined.
inline constexpr std::string_view kUnknownPathText = "unknown path";

// The base directories that "resolve_directory" names by number.
enum class DirectoryBase : std::uint8_t {
  Audio = 1,
  Cache = 2,
  Config = 3,
  Data = 4,
  LocalData = 5,
  Document = 6,
  Download = 7,
  Picture = 8,
  Public = 9,
  Video = 10,
  Resource = 11,
  Temp = 12,
  AppConfig = 13,
  AppData = 14,
  AppLocalData = 15,
  AppCache = 16,
  AppLog = 17,
  Desktop = 18,
  Executable = 19,
  Font = 20,
  Home = 21,
  Runtime = 22,
  Template = 23,
};

// Accepts the numbers 1 to 23; any other value fails with
// "invalid value: {value}, expected one of: 1, 2, ..., 23", the value as its JSON text.
template <>
struct Decoder<DirectoryBase> {
  static Result<DirectoryBase> decode(const Json& value);
};
template <>
struct TypeWords<DirectoryBase> {
  static constexpr std::string_view kind = "number";
};

// What directory lookup reads from the process, so tests can supply their own.
struct DirectoryEnvironment {
  // One environment variable; nullopt when unset.
  std::function<std::optional<std::string>(std::string_view)> variable;
  // The home directory of the account's password entry; nullopt when there is none.
  std::function<std::optional<std::string>()> account_home;
  // The absolute path of the running executable; empty when unknown.
  std::string executable_path;
  // The build directory this program was configured for; empty when none is known.
  std::string build_dir;

  // Reads the real process: getenv, getpwuid_r and /proc/self/exe, and the configured build directory.
  static DirectoryEnvironment of_process();
};

// The outcome of checking APPDIR and APPIMAGE against where the executable runs from.
struct AppImageCheck {
  std::optional<std::string> appdir;   // the AppImage mount directory, when trusted
  std::optional<std::string> warning;  // to be logged when the variables were found but not trusted
};

// The variables are trusted only when the executable runs from the temporary directory
// followed by "/.mount_", where an AppImage is mounted.
AppImageCheck check_appimage(const DirectoryEnvironment& environment);

// The names that the application's own directories are derived from.
struct ApplicationNames {
  std::string identifier;    // root of the per-user application directories
  std::string package_name;  // names the resource directory under lib/
};

// The per-user and well-known directories. Each is computed when asked, from the environment
// at that moment; none is ever created. Safe from any thread once constructed.
class Directories {
 public:
  // Checks APPDIR and APPIMAGE once, logging the warning of `check_appimage` with g_warning.
  Directories(DirectoryEnvironment environment, ApplicationNames names);

  // nullopt when the directory cannot be determined (no home, no runtime dir, no user-dirs entry).
  std::optional<std::string> find(DirectoryBase base) const;

  // The directory with `path` appended. An absolute `path` replaces the directory and ".."
  // stays, except under the resource directory, where the root becomes "_root_", ".." becomes
  // "_up_" and "." is dropped, so the result stays inside it. Fails with "unknown path".
  Result<std::string> resolve(DirectoryBase base, const std::optional<std::string>& path) const;

  // The directory of the running executable joined with `name`; fails with "unknown path".
  Result<std::string> resolve_external_bin(std::string_view name) const;

 private:
  std::optional<std::string> variable(std::string_view name) const;
  std::optional<std::string> home() const;
  std::optional<std::string> xdg_home(std::string_view name, std::string_view fallback) const;
  std::optional<std::string> user_dir(std::string_view name) const;
  std::optional<std::string> executable_dir() const;
  std::optional<std::string> resource_dir() const;
  bool in_build_tree(const std::filesystem::path& directory) const;

  DirectoryEnvironment m_environment;
  ApplicationNames m_names;
  std::optional<std::string> m_appdir;
};

}  // namespace veltrane
