/*
 * Checks how base directories are found from environment variables, the account's home, the
 * user-dirs file and the place of the executable. Most tests build a made-up environment, hand it
 * to Directories, and compare find(), which gives a path or nothing, or resolve(), which appends a
 * path and turns a missing directory into the error "unknown path". Temporary trees stand in for
 * build and install layouts where the lookup depends on what is on disk. The last tests cover the
 * numbers that select a directory in a command's arguments, and the environment of the real
 * process.
 */
#include "settings/directories.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "support/arguments.h"

namespace veltrane {
namespace {

namespace fs = std::filesystem;
using Base = DirectoryBase;

// The first name ends the per-application directories, as in `.config/com.veltrane.desktop`; the
// second names the resource folder, as in `/usr/lib/Veltrane`.
const ApplicationNames names{"com.veltrane.desktop", "Veltrane"};

// A directory of its own for each test, removed afterwards.
class TempDir {
 public:
  // mkdtemp writes the unique suffix over the six X characters in place, so it needs a buffer of
  // our own. The canonical form matters because the resource lookup returns real paths, and a
  // symlinked temporary directory would otherwise break the comparisons.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "veltrane-dirs-XXXXXX").string();
    m_path = fs::canonical(::mkdtemp(pattern.data()));
  }
  ~TempDir() { fs::remove_all(m_path); }
  const fs::path& path() const { return m_path; }
  // Joining an empty tail would add a trailing slash, so that case returns the bare path.
  std::string str(const std::string& tail = "") const {
    return tail.empty() ? m_path.string() : (m_path / tail).string();
  }

 private:
  fs::path m_path;
};

// The stream is a temporary, so the file is flushed and closed before the function returns and the
// code under test sees all of it.
void write_file(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << contents;
}

// Builds an environment that never consults the real process, so results don't depend on who runs
// the tests. Names absent from the map read as unset, while an empty value stays distinct from
// that. The build directory keeps its default unless a test sets it afterwards.
DirectoryEnvironment environment(std::map<std::string, std::string> variables, std::string executable = "",
                                 std::optional<std::string> account_home = std::nullopt) {
  DirectoryEnvironment result;
  result.variable = [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    // The map's default comparison takes only std::string, hence the conversion from the view.
    auto it = variables.find(std::string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
  result.account_home = [account_home] { return account_home; };
  result.executable_path = std::move(executable);
  return result;
}

// A row without a path means that the lookup must find no directory at all.
struct Expectation {
  Base base;
  std::optional<std::string> path;
};

// Uses a non-fatal check, so one wrong row doesn't hide the rest; the base is printed as its
// number.
void expect_directories(const Directories& directories, const std::vector<Expectation>& table) {
  for (const auto& row : table)
    EXPECT_EQ(directories.find(row.base), row.path) << "base " << static_cast<int>(row.base);
}

TEST(Directories, DefaultsUnderTheHomeDirectory) {
  TempDir temp;
  auto home = temp.str("home");
  // Only HOME is set, so each result is either a default below it, the fixed temporary directory,
  // or nothing. The runtime directory has no default.
  Directories directories(environment({{"HOME", home}}), names);
  expect_directories(directories, {
                                      {Base::Cache, home + "/.cache"},
                                      {Base::Config, home + "/.config"},
                                      {Base::Data, home + "/.local/share"},
                                      {Base::LocalData, home + "/.local/share"},
                                      {Base::Executable, home + "/.local/bin"},
                                      {Base::Font, home + "/.local/share/fonts"},
                                      {Base::Home, home},
                                      {Base::Temp, "/tmp"},
                                      {Base::Runtime, std::nullopt},
                                      {Base::AppConfig, home + "/.config/com.veltrane.desktop"},
                                      {Base::AppData, home + "/.local/share/com.veltrane.desktop"},
                                      {Base::AppLocalData, home + "/.local/share/com.veltrane.desktop"},
                                      {Base::AppCache, home + "/.cache/com.veltrane.desktop"},
                                      {Base::AppLog, home + "/.local/share/com.veltrane.desktop/logs"},
                                      {Base::Audio, std::nullopt},  // no user-dirs file
                                      {Base::Desktop, std::nullopt},
                                  });
  EXPECT_FALSE(fs::exists(home)) << "lookups create nothing";
}

TEST(Directories, AbsoluteXdgVariablesWin) {
  // Derived directories must follow the override: with data at `/d`, fonts move to `/d/fonts` and
  // logs to `/d/com.veltrane.desktop/logs`. HOME is set too, but serves only for the home
  // directory itself.
  Directories directories(environment({{"HOME", "/home/u"},
                                       {"XDG_CACHE_HOME", "/c"},
                                       {"XDG_CONFIG_HOME", "/k"},
                                       {"XDG_DATA_HOME", "/d"},
                                       {"XDG_BIN_HOME", "/b"},
                                       {"XDG_RUNTIME_DIR", "/run/user/1000"},
                                       {"TMPDIR", "/scratch"}}),
                          names);
  expect_directories(directories, {
                                      {Base::Cache, "/c"},
                                      {Base::AppCache, "/c/com.veltrane.desktop"},
                                      {Base::Config, "/k"},
                                      {Base::AppConfig, "/k/com.veltrane.desktop"},
                                      {Base::Data, "/d"},
                                      {Base::Font, "/d/fonts"},
                                      {Base::AppLog, "/d/com.veltrane.desktop/logs"},
                                      {Base::Executable, "/b"},
                                      {Base::Runtime, "/run/user/1000"},
                                      {Base::Temp, "/scratch"},
                                      {Base::Home, "/home/u"},
                                  });
}

TEST(Directories, RelativeOrEmptyXdgVariablesAreIgnored) {
  // No shell expands these values, so `~/bin` counts as relative like `./data`. Each variable then
  // behaves as if it were unset, which leaves the runtime directory without a result.
  Directories directories(environment({{"HOME", "/home/u"},
                                       {"XDG_CACHE_HOME", "cache"},
                                       {"XDG_CONFIG_HOME", ""},
                                       {"XDG_DATA_HOME", "./data"},
                                       {"XDG_BIN_HOME", "~/bin"},
                                       {"XDG_RUNTIME_DIR", "run"},
                                       {"TMPDIR", ""}}),
                          names);
  expect_directories(directories, {
                                      {Base::Cache, "/home/u/.cache"},
                                      {Base::Config, "/home/u/.config"},
                                      {Base::Data, "/home/u/.local/share"},
                                      {Base::Executable, "/home/u/.local/bin"},
                                      {Base::Runtime, std::nullopt},
                                      {Base::Temp, "/tmp"},
                                  });
}

TEST(Directories, HomeFallsBackToTheAccount) {
  struct Case {
    std::map<std::string, std::string> variables;
    std::optional<std::string> account;
    std::optional<std::string> home;
  };
  // An empty HOME falls through to the account just like a missing one, and a set HOME wins over
  // the account. With neither, there is no home.
  const Case cases[] = {
      {{}, "/var/lib/u", "/var/lib/u"},
      {{{"HOME", ""}}, "/var/lib/u", "/var/lib/u"},
      {{{"HOME", "/home/u"}}, "/var/lib/u", "/home/u"},
      {{}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    Directories directories(environment(c.variables, "", c.account), names);
    EXPECT_EQ(directories.find(Base::Home), c.home);
    // No XDG variable is set here, so the cache directory can exist only if a home was found.
    EXPECT_EQ(directories.find(Base::Cache).has_value(), c.home.has_value());
  }
  Directories homeless(environment({}), names);
  auto data = homeless.resolve(Base::AppData, std::nullopt);
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().message, "unknown path");
}

TEST(Directories, UserDirectoriesComeFromTheConfigDirectory) {
  TempDir temp;
  auto home = temp.str("home");
  // The file lies in the directory named by XDG_CONFIG_HOME rather than below home, which shows
  // that the lookup goes through the resolved config directory.
  write_file(temp.path() / "config/user-dirs.dirs",
             "# written by xdg-user-dirs-update\n"
             "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
             "XDG_DESKTOP_DIR=\"$HOME/\"\n"
             "XDG_PICTURES_DIR=\"/srv/pictures\"\n"
             "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
             "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
             "XDG_PUBLICSHARE_DIR=\"$HOME/Public\"\n"
             "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n");
  Directories directories(environment({{"HOME", home}, {"XDG_CONFIG_HOME", temp.str("config")}}), names);
  // `$HOME` stands for the home of the given environment. `$HOME/` yields the home without its
  // trailing slash, an absolute value is taken as it is, and the videos entry missing from the
  // file gives no directory instead of a guess.
  expect_directories(directories, {
                                      {Base::Audio, home + "/Music"},
                                      {Base::Desktop, home},
                                      {Base::Picture, "/srv/pictures"},
                                      {Base::Document, home + "/Docs"},
                                      {Base::Download, home + "/Downloads"},
                                      {Base::Public, home + "/Public"},
                                      {Base::Template, home + "/Templates"},
                                      {Base::Video, std::nullopt},
                                  });
  auto video = directories.resolve(Base::Video, "clip.webm");
  ASSERT_FALSE(video);
  EXPECT_EQ(video.error().message, "unknown path");
}

TEST(Directories, ResolveAppendsThePath) {
  // This executable path is not expected to exist, so the resource base ends at the system folder
  // `/usr/lib/Veltrane`.
  Directories directories(environment({{"HOME", "/home/u"}}, "/opt/nowhere/bin/veltrane"), names);
  struct Case {
    Base base;
    std::optional<std::string> path;
    std::string expected;
  };
  // Resource paths are rewritten part by part: `..` becomes `_up_`, a leading slash becomes
  // `_root_`, and `.` and empty parts vanish. Nothing is folded together, so `a/../../b` gives
  // `a/_up_/_up_/b`, not `_up_/b`. For the other bases the path is appended unchanged.
  const Case cases[] = {
      {Base::Home, std::nullopt, "/home/u"},
      {Base::AppData, "db/state.json", "/home/u/.local/share/com.veltrane.desktop/db/state.json"},
      {Base::Home, "../other/./x", "/home/u/../other/./x"},  // ".." stays outside the resource base
      {Base::Cache, "/etc/hosts", "/etc/hosts"},             // an absolute path replaces the directory
      {Base::Resource, std::nullopt, "/usr/lib/Veltrane"},
      {Base::Resource, "../x", "/usr/lib/Veltrane/_up_/x"},
      {Base::Resource, "/etc/passwd", "/usr/lib/Veltrane/_root_/etc/passwd"},
      {Base::Resource, "./a/./b/", "/usr/lib/Veltrane/a/b"},
      {Base::Resource, "a/../../b", "/usr/lib/Veltrane/a/_up_/_up_/b"},
      {Base::Resource, "", "/usr/lib/Veltrane"},
  };
  for (const auto& c : cases) {
    auto resolved = directories.resolve(c.base, c.path);
    ASSERT_TRUE(resolved) << c.expected;
    EXPECT_EQ(*resolved, c.expected);
  }
  auto runtime = directories.resolve(Base::Runtime, std::nullopt);
  ASSERT_FALSE(runtime);
  EXPECT_EQ(runtime.error().message, "unknown path");
}

TEST(Directories, ResourceDirectorySteps) {
  TempDir temp;
  // The layouts differ in how far the cache file lies from the program's directory. None of the
  // program files is created, so the lookup has to work from the path it is given.
  write_file(temp.path() / "build/CMakeCache.txt", "");
  write_file(temp.path() / "configured/CMakeCache.txt", "");
  write_file(temp.path() / "install/lib/Veltrane/index.txt", "");
  write_file(temp.path() / "shared/CMakeCache.txt", "");
  // The cache file in `shared` is two levels above `shared/deep/bin`, one too many to count, which
  // leaves the lib folder beside `bin` to decide.
  write_file(temp.path() / "shared/deep/lib/Veltrane/index.txt", "");
  // The bin directories must exist for a path such as `bin/../lib/Veltrane` to be followed on
  // disk.
  fs::create_directories(temp.path() / "install/bin");
  fs::create_directories(temp.path() / "shared/deep/bin");
  // This bin directory has no lib folder beside it, so a program in it falls through to the system
  // folder.
  fs::create_directories(temp.path() / "shared/deep/er/bin");
  struct Case {
    std::map<std::string, std::string> variables;
    std::string executable;
    std::string build_dir;
    std::optional<std::string> expected;
  };
  // For `configured/tests/integration/veltrane` the cache file is two levels above the program's
  // directory. It counts when the build directory is `configured`, but not when that is `build` or
  // empty. An unknown executable gives no resource directory at all; even the system folder is not
  // offered.
  const Case cases[] = {
      // A build tree: CMakeCache.txt in the program's directory or its parent.
      {{}, temp.str("build/veltrane"), "", temp.str("build")},
      {{}, temp.str("build/app/veltrane"), "", temp.str("build/app")},
      // Deeper below a cache file only within the build directory the program was configured for.
      {{},
       temp.str("configured/tests/integration/veltrane"),
       temp.str("configured"),
       temp.str("configured/tests/integration")},
      {{}, temp.str("configured/tests/integration/veltrane"), temp.str("build"), "/usr/lib/Veltrane"},
      {{}, temp.str("configured/tests/integration/veltrane"), "", "/usr/lib/Veltrane"},
      // A cache file further up, as anyone could leave in a shared directory, does not count.
      {{}, temp.str("shared/deep/er/bin/veltrane"), "", "/usr/lib/Veltrane"},
      {{}, temp.str("shared/deep/bin/veltrane"), "", temp.str("shared/deep/lib/Veltrane")},
      // Installed beside a lib folder, given as its real path.
      {{}, temp.str("install/bin/veltrane"), temp.str("configured"), temp.str("install/lib/Veltrane")},
      // A trusted AppImage mount.
      {{{"TMPDIR", temp.str()}, {"APPDIR", temp.str(".mount_abc")}, {"APPIMAGE", "/x.AppImage"}},
       temp.str(".mount_abc/usr/bin/veltrane"),
       "",
       temp.str(".mount_abc") + "/usr/lib/Veltrane"},
      // An AppImage variable from elsewhere is not trusted.
      {{{"APPDIR", "/evil"}}, "/opt/nowhere/bin/veltrane", "", "/usr/lib/Veltrane"},
      {{}, "/opt/nowhere/bin/veltrane", "", "/usr/lib/Veltrane"},
      {{}, "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto given = environment(c.variables, c.executable);
    // Stands for the build directory the program was configured with, which environment() leaves
    // alone.
    given.build_dir = c.build_dir;
    Directories directories(std::move(given), names);
    EXPECT_EQ(directories.find(Base::Resource), c.expected) << c.executable << " built in " << c.build_dir;
  }
}

// The check gives a mount directory, a warning or neither, never both. Silence is right only when
// neither variable is set or the mount is accepted.
TEST(AppImageCheck, TrustsOnlyAMountUnderTheTemporaryDirectory) {
  const std::string warning =
      "`APPDIR` or `APPIMAGE` environment variable found but this application was not detected as an "
      "AppImage; this might be a security issue.";
  struct Case {
    std::map<std::string, std::string> variables;
    std::string executable;
    std::optional<std::string> appdir;
    std::optional<std::string> warning;
  };
  // An accepted mount lies directly in the temporary directory, has a name starting with `.mount_`
  // and contains the executable. The same `/tmp/.mount_x` is therefore refused once TMPDIR says
  // `/t`, and also when the program runs from `/tmp/mount_x`. APPIMAGE without APPDIR is enough
  // for the warning.
  const Case cases[] = {
      {{}, "/usr/bin/veltrane", std::nullopt, std::nullopt},
      {{{"APPDIR", "/tmp/.mount_x"}}, "/tmp/.mount_x/usr/bin/veltrane", "/tmp/.mount_x", std::nullopt},
      {{{"APPDIR", "/t/.mount_x"}, {"TMPDIR", "/t"}},
       "/t/.mount_x/usr/bin/veltrane",
       "/t/.mount_x",
       std::nullopt},
      {{{"APPDIR", "/tmp/.mount_x"}, {"TMPDIR", "/t"}},
       "/tmp/.mount_x/usr/bin/veltrane",
       std::nullopt,
       warning},
      {{{"APPDIR", "/opt/app"}}, "/usr/bin/veltrane", std::nullopt, warning},
      {{{"APPIMAGE", "/home/u/x.AppImage"}}, "/usr/bin/veltrane", std::nullopt, warning},
      {{{"APPDIR", "/tmp/.mount_x"}}, "/tmp/mount_x/veltrane", std::nullopt, warning},
  };
  for (const auto& c : cases) {
    auto check = check_appimage(environment(c.variables, c.executable));
    EXPECT_EQ(check.appdir, c.appdir) << c.executable;
    EXPECT_EQ(check.warning, c.warning) << c.executable;
  }
}

TEST(Directories, ExternalBinaryLivesBesideTheExecutable) {
  // No home is given, because the lookup needs only the executable's path: its last part is
  // replaced by the helper's name.
  Directories directories(environment({}, "/opt/veltrane/bin/veltrane"), names);
  auto helper = directories.resolve_external_bin("helper");
  ASSERT_TRUE(helper);
  EXPECT_EQ(*helper, "/opt/veltrane/bin/helper");

  // Without an executable path there is no folder to look in, and the error is the same as for a
  // missing base directory.
  Directories unknown(environment({}), names);
  auto missing = unknown.resolve_external_bin("helper");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "unknown path");
}

TEST(DirectoryBase, AcceptsOneToTwentyThree) {
  // The enum's own values are the numbers that callers send, so renumbering or reordering it would
  // change the meaning of existing arguments.
  for (int number = 1; number <= 23; ++number) {
    auto base = decode<DirectoryBase>(Json(number));
    ASSERT_TRUE(base) << number;
    EXPECT_EQ(static_cast<int>(*base), number);
  }
  const std::string expected =
      "one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23";
  struct Case {
    Json value;
    std::string found;
  };
  // Covers both neighbours of the range, a negative number, and values of the wrong kind. A string
  // holding a digit is not converted, and 1.5 is not rounded; the message shows each value as
  // JSON, so the string keeps its quotes.
  const Case cases[] = {
      {Json(0), "0"},       {Json(24), "24"},   {Json(-1), "-1"},
      {Json("3"), "\"3\""}, {Json(1.5), "1.5"}, {Json(nullptr), "null"},
  };
  for (const auto& c : cases) {
    auto base = decode<DirectoryBase>(c.value);
    ASSERT_FALSE(base) << c.found;
    EXPECT_EQ(base.error().message, "invalid value: " + c.found + ", expected " + expected);
  }
}

TEST(DirectoryBase, FailsInsideTheInvalidArgsMessage) {
  // The decoder's message must survive unchanged behind a prefix naming the argument and the
  // command.
  Arguments arguments("resolve_directory", Json{{"directory", 24}});
  auto base = arguments.required<DirectoryBase>("directory");
  ASSERT_FALSE(base);
  EXPECT_EQ(base.error().message,
            "invalid args `directory` for command `resolve_directory`: invalid value: 24, expected "
            "one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23");
}

TEST(DirectoryEnvironment, ReadsTheRunningProcess) {
  auto process = DirectoryEnvironment::of_process();
  EXPECT_TRUE(process.executable_path.starts_with('/')) << process.executable_path;
  EXPECT_TRUE(fs::exists(process.executable_path));
  const char* path = std::getenv("PATH");
  // Compares with what getenv says instead of a fixed value, so the check holds whether or not
  // PATH is set.
  EXPECT_EQ(process.variable("PATH"), path ? std::optional<std::string>(path) : std::nullopt);
  EXPECT_EQ(process.variable("VELTRANE_SURELY_UNSET_VARIABLE"), std::nullopt);
}

}  // namespace
}  // namespace veltrane
