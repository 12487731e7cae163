/*
 * Works out where each directory base lies and joins paths to it. Variables, the account's home,
 * the executable path and the build directory come in through DirectoryEnvironment, so lookups
 * depend on what it holds. The constructor settles the AppImage question once; after that find()
 * maps a base to a directory on each call, through the XDG variables, the user-dirs file or the
 * program's own location, and resolve() builds on find(). A base that cannot be determined is an
 * empty optional in find() and an error in resolve().
 */
#include "settings/directories.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <fmt/format.h>
#include <glib.h>
#include <pwd.h>
#include <unistd.h>

#include "settings/user_dirs.h"

namespace veltrane {

namespace {

// decode() takes every integer from Audio to Template as a base and casts it, so the enumerators
// between them must be numbered without gaps.
constexpr int first_base = static_cast<int>(DirectoryBase::Audio);
constexpr int last_base = static_cast<int>(DirectoryBase::Template);

std::optional<std::string> read_variable(const DirectoryEnvironment& environment, std::string_view name) {
  if (!environment.variable) return std::nullopt;
  return environment.variable(name);
}

std::optional<std::string> non_empty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

// An absolute `tail` replaces `base`; otherwise it follows after one separator.
std::string append_path(std::string_view base, std::string_view tail) {
  if (tail.starts_with('/')) return std::string(tail);
  std::string result(base);
  if (!result.empty() && !result.ends_with('/')) result += '/';
  result += tail;
  return result;
}

// TMPDIR, else /tmp. An empty TMPDIR would name no directory at all, so it counts as unset.
std::string temp_dir(const DirectoryEnvironment& environment) {
  return non_empty(read_variable(environment, "TMPDIR")).value_or("/tmp");
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream contents;
  // An empty file gives an empty string, not nullopt: inserting nothing sets failbit on the
  // stream, but str() still works.
  contents << file.rdbuf();
  return contents.str();
}

std::optional<std::string> account_home_of_process() {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when there is no fixed limit. The size must start above zero, since the
  // loop below grows it by doubling.
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int rc;
  while ((rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
    buffer.resize(buffer.size() * 2);
  // A return code of 0 with a null `found` means that the user has no entry.
  if (rc != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
  // Copied because pw_dir points into `buffer`, which ends with this call.
  return std::string(found->pw_dir);
}

}  // namespace

Result<DirectoryBase> Decoder<DirectoryBase>::decode(const Json& value) {
  if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    if (number >= first_base && number <= last_base) return static_cast<DirectoryBase>(number);
  }
  std::string expected = "one of: ";
  for (int number = first_base; number <= last_base; ++number) {
    if (number != first_base) expected += ", ";
    expected += std::to_string(number);
  }
  // The value is named as written, not described by its type.
  return fail(fmt::format("invalid value: {}, expected {}",
                          value.dump(-1, ' ', false, Json::error_handler_t::replace), expected));
}

DirectoryEnvironment DirectoryEnvironment::of_process() {
  DirectoryEnvironment environment;
  environment.variable = [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view does not promise. A variable set to
    // nothing comes back as an empty string, not as unset; callers decide what that means.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  // Stored, not called: home() asks the account database only when HOME is unset or empty.
  environment.account_home = account_home_of_process;
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) environment.executable_path = executable.string();
  environment.build_dir = VELTRANE_BUILD_DIR;
  return environment;
}

AppImageCheck check_appimage(const DirectoryEnvironment& environment) {
  auto appimage = read_variable(environment, "APPIMAGE");
  auto appdir = read_variable(environment, "APPDIR");
  if (!appimage && !appdir) return {};
  // With TMPDIR unset, an executable at `/tmp/.mount_x/usr/bin/app` passes and APPDIR is handed
  // back. If only APPIMAGE is set, the result holds neither a directory nor a warning.
  if (environment.executable_path.starts_with(temp_dir(environment) + "/.mount_")) return {appdir, {}};
  return {{},
          "`APPDIR` or `APPIMAGE` environment variable found but this application was not detected as an "
          "AppImage; this might be a security issue."};
}

Directories::Directories(DirectoryEnvironment environment, ApplicationNames names)
    : m_environment(std::move(environment)), m_names(std::move(names)) {
  // Reads the member, since the parameter has been moved from.
  auto appimage = check_appimage(m_environment);
  if (appimage.warning) g_warning("%s", appimage.warning->c_str());
  m_appdir = std::move(appimage.appdir);
}

std::optional<std::string> Directories::find(DirectoryBase base) const {
  const auto& identifier = m_names.identifier;
  auto under = [](std::optional<std::string> directory, std::string_view tail) -> std::optional<std::string> {
    if (!directory) return std::nullopt;
    return append_path(*directory, tail);
  };
  // Lambdas, so these variables are read only for a base that needs them.
  auto cache = [&] { return xdg_home("XDG_CACHE_HOME", ".cache"); };
  auto config = [&] { return xdg_home("XDG_CONFIG_HOME", ".config"); };
  auto data = [&] { return xdg_home("XDG_DATA_HOME", ".local/share"); };

  switch (base) {
    case DirectoryBase::Audio:
      return user_dir("MUSIC");
    case DirectoryBase::Cache:
      return cache();
    case DirectoryBase::Config:
      return config();
    case DirectoryBase::Data:
    case DirectoryBase::LocalData:
      return data();
    case DirectoryBase::Document:
      return user_dir("DOCUMENTS");
    case DirectoryBase::Download:
      return user_dir("DOWNLOAD");
    case DirectoryBase::Picture:
      return user_dir("PICTURES");
    case DirectoryBase::Public:
      return user_dir("PUBLICSHARE");
    case DirectoryBase::Video:
      return user_dir("VIDEOS");
    case DirectoryBase::Resource:
      return resource_dir();
    case DirectoryBase::Temp:
      return temp_dir(m_environment);
    case DirectoryBase::AppConfig:
      return under(config(), identifier);
    case DirectoryBase::AppData:
    case DirectoryBase::AppLocalData:
      return under(data(), identifier);
    case DirectoryBase::AppCache:
      return under(cache(), identifier);
    case DirectoryBase::AppLog:
      // With HOME `/home/u`, no XDG_DATA_HOME and identifier `a.b`, this is
      // `/home/u/.local/share/a.b/logs`.
      return under(under(data(), identifier), "logs");
    case DirectoryBase::Desktop:
      return user_dir("DESKTOP");
    case DirectoryBase::Executable:
      return xdg_home("XDG_BIN_HOME", ".local/bin");
    case DirectoryBase::Font:
      return under(data(), "fonts");
    case DirectoryBase::Home:
      return home();
    case DirectoryBase::Runtime: {
      // Like the other XDG variables, a relative value names no usable directory.
      auto runtime = variable("XDG_RUNTIME_DIR");
      if (runtime && runtime->starts_with('/')) return runtime;
      return std::nullopt;
    }
    case DirectoryBase::Template:
      return user_dir("TEMPLATES");
  }
  return std::nullopt;
}

Result<std::string> Directories::resolve(DirectoryBase base, const std::optional<std::string>& path) const {
  auto directory = find(base);
  if (!directory) return fail(std::string(kUnknownPathText));
  if (!path) return *directory;
  // Joined as text: an absolute path replaces the directory, and `..` is kept as written.
  if (base != DirectoryBase::Resource) return append_path(*directory, *path);

  // Rewritten component by component so that nothing leaves the resource directory.
  std::string result = std::move(*directory);
  // For directory `/res`, the path `/../a//b` becomes `/res/_root_/_up_/a/b`.
  if (path->starts_with('/')) result = append_path(result, "_root_");
  std::string_view rest = *path;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    auto part = rest.substr(0, slash);
    // On the last component npos + 1 would wrap to 0 and return the same text again, so without
    // this check the loop would never end.
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    result = append_path(result, part == ".." ? "_up_" : part);
  }
  return result;
}

// Only joins: whether the program exists is not checked, and an absolute name is returned as it
// is.
Result<std::string> Directories::resolve_external_bin(std::string_view name) const {
  auto directory = executable_dir();
  if (!directory) return fail(std::string(kUnknownPathText));
  return append_path(*directory, name);
}

std::optional<std::string> Directories::variable(std::string_view name) const {
  return read_variable(m_environment, name);
}

std::optional<std::string> Directories::home() const {
  if (auto home = non_empty(variable("HOME"))) return home;
  if (!m_environment.account_home) return std::nullopt;
  return non_empty(m_environment.account_home());
}

std::optional<std::string> Directories::xdg_home(std::string_view name, std::string_view fallback) const {
  auto value = variable(name);
  // An empty or relative value is ignored: with XDG_CACHE_HOME `cache` and HOME `/home/u`, the
  // result is `/home/u/.cache`. An absolute value works even without a home.
  if (value && value->starts_with('/')) return value;
  auto home_dir = home();
  if (!home_dir) return std::nullopt;
  return append_path(*home_dir, fallback);
}

// Entries may be relative to the home directory, so without one there are no user directories.
std::optional<std::string> Directories::user_dir(std::string_view name) const {
  auto config = xdg_home("XDG_CONFIG_HOME", ".config");
  auto home_dir = home();
  if (!config || !home_dir) return std::nullopt;
  // Read again on every call, so an edited file takes effect at the next lookup.
  auto contents = read_file(append_path(*config, "user-dirs.dirs"));
  if (!contents) return std::nullopt;
  auto entries = parse_user_dirs(*contents, *home_dir);
  auto it = entries.find(name);
  if (it == entries.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Directories::executable_dir() const {
  const auto& executable = m_environment.executable_path;
  auto slash = executable.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // For `/app` the text before the slash is empty, so the root is named outright; `/opt/v/bin/app`
  // gives `/opt/v/bin`.
  return slash == 0 ? std::string("/") : executable.substr(0, slash);
}

// Whether the program lives in a build tree: CMake's CMakeCache.txt in its own directory or the
// parent, or in the build directory it was configured for when it lies below that. No other
// ancestor counts, so a cache file in a shared directory such as /tmp cannot redirect it.
bool Directories::in_build_tree(const std::filesystem::path& directory) const {
  namespace fs = std::filesystem;
  std::error_code error;
  // With an error_code, a failed check counts as not found instead of throwing.
  if (fs::exists(directory / "CMakeCache.txt", error) ||
      fs::exists(directory.parent_path() / "CMakeCache.txt", error))
    return true;
  const auto& build = m_environment.build_dir;
  if (build.empty() || !fs::path(build).is_absolute()) return false;
  // Compared as text, without following links. With build directory `/b`, `/b/src/bin` gives
  // `src/bin`, while `/c` gives `../c` and is turned down.
  auto inside = directory.lexically_normal().lexically_relative(fs::path(build).lexically_normal());
  if (inside.empty() || *inside.begin() == "..") return false;
  return fs::exists(fs::path(build) / "CMakeCache.txt", error);
}

// A program run from its build tree finds its resources beside it. An installed program looks
// in ../lib/<package>, then inside a trusted AppImage mount, then in the system's
// /usr/lib/<package>.
std::optional<std::string> Directories::resource_dir() const {
  namespace fs = std::filesystem;
  auto directory = executable_dir();
  if (!directory) return std::nullopt;
  const auto& package = m_names.package_name;
  std::error_code error;
  fs::path own(*directory);
  if (in_build_tree(own)) return directory;
  // canonical() fails when the path does not exist, which moves on to the next place. From
  // `/opt/v/bin` with package `p` it tries `/opt/v/lib/p`.
  auto beside = fs::canonical(own / "../lib" / package, error);
  if (!error) return beside.string();
  // Neither this path nor the one below is checked for existence, so a result does not prove that
  // the directory is there.
  if (m_appdir) return *m_appdir + "/usr/lib/" + package;
  return "/usr/lib/" + package;
}

}  // namespace veltrane
