/*
 * Calls the `path` plugin commands from the page and compares values and rejection texts exactly.
 * Most tests hand a table of Case rows to PathCommands::run(), which invokes them in turn. The
 * commands run in this process, so ScopedVariable and ScopedCurrentDirectory change its
 * environment or working directory and put it back at the end of the test body. Both act on the
 * whole process, so they must stay alive until the last call that depends on them. The final test
 * looks at the path object in the page instead of the commands.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "harness.h"

namespace veltrane::testing {
namespace {

using PathFamily = ShellTest;

// Sets or unsets one environment variable of this process, which is where the page's calls run,
// and puts the old value back afterwards.
class ScopedVariable {
 public:
  // The old value is copied before set() runs, because setenv() may invalidate the pointer
  // getenv() returned. A variable that did not exist leaves m_old empty, so the destructor removes
  // it again, while one that was defined as "" is restored as "".
  ScopedVariable(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
    if (const char* old = std::getenv(m_name.c_str())) m_old = old;
    set(value);
  }
  ~ScopedVariable() { set(m_old); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
    if (value)
      ::setenv(m_name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }
  std::string m_name;
  std::optional<std::string> m_old;
};

// The link names the running binary whatever the current directory is: a target of
// /build/tests/run gives "/build/tests".
std::string executable_dir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

struct Case {
  const char* command;
  Json args;
  bool ok;
  Json expected;  // the value, or the rejection text
};

class PathCommands : public PathFamily {
 protected:
  // `ok` selects which side of the result is compared, so a row that should fail is checked
  // against its error text. EXPECT lets the remaining rows run after a mismatch, and the message
  // carries the command and arguments because rows have no names.
  void run(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      auto result = invoke(std::string("plugin:path|") + c.command, c.args);
      EXPECT_EQ(result.ok, c.ok) << c.command << " " << c.args.dump();
      EXPECT_EQ(c.ok ? result.value : result.error, c.expected) << c.command << " " << c.args.dump();
    }
  }
};

// join and resolve differ on a later absolute element. join treats its slash as a separator, so
// "a" and "/b" give "a/b"; resolve starts over from it, so "a", "/b", "c/../d", "." drops the "a"
// and reduces /b/c/../d/. to "/b/d". normalize keeps a trailing slash, and it answers "." for an
// empty path but "" for "a/..", where the parts cancel out. A null `ext` counts as no `ext` at
// all.
TEST_F(PathCommands, ArithmeticAndItsEdgeCases) {
  start();
  run({
      {"join", {{"paths", {"a", "b/", "../c"}}}, true, "a/c"},
      {"join", {{"paths", Json::array()}}, true, "."},
      {"join", {{"paths", {"/", "x"}}}, true, "/x"},
      {"join", {{"paths", {"a", "/b"}}}, true, "a/b"},
      {"normalize", {{"path", "a/./b/../c/"}}, true, "a/c/"},
      {"normalize", {{"path", ""}}, true, "."},
      {"normalize", {{"path", ".."}}, true, ".."},
      {"normalize", {{"path", "/"}}, true, "//"},
      {"normalize", {{"path", "a/.."}}, true, ""},
      {"basename", {{"path", "/x/file.tar.gz"}, {"ext", ".gz"}}, true, "file.tar"},
      {"basename", {{"path", "/x/file.tar.gz"}}, true, "file.tar.gz"},
      {"basename", {{"path", "/x/file.tar.gz"}, {"ext", nullptr}}, true, "file.tar.gz"},
      {"basename", {{"path", "/"}}, false, "path does not have a basename"},
      {"extname", {{"path", "archive.tar.gz"}}, true, "gz"},
      {"extname", {{"path", ".profile"}}, false, "path does not have an extension"},
      {"dirname", {{"path", "/a/b"}}, true, "/a"},
      {"dirname", {{"path", "/a"}}, true, "/"},
      {"dirname", {{"path", "a"}}, true, ""},
      {"dirname", {{"path", "/"}}, false, "path does not have a parent"},
      {"is_absolute", {{"path", "/x"}}, true, true},
      {"is_absolute", {{"path", "x/y"}}, true, false},
      {"resolve", {{"paths", {"a", "/b", "c/../d", "."}}}, true, "/b/d"},
      {"resolve", {{"paths", {"x"}}}, true, std::filesystem::current_path().string() + "/x"},
      {"resolve_external_bin", {{"name", "helper"}}, true, executable_dir() + "/helper"},
  });
}

TEST_F(PathCommands, ArgumentFailuresNameTheKeyAndTheCommand) {
  start();
  // An optional argument is still checked for its type when present: `ext` may be missing, but 5
  // is refused.
  run({
      {"normalize", Json::object(), false,
       "invalid args `path` for command `normalize`: command normalize missing required key path"},
      {"join",
       {{"paths", "a"}},
       false,
       "invalid args `paths` for command `join`: invalid type: string \"a\", expected a sequence"},
      {"basename",
       {{"path", "a"}, {"ext", 5}},
       false,
       "invalid args `ext` for command `basename`: invalid type: integer `5`, expected a string"},
      {"resolve_external_bin", Json::object(), false,
       "invalid args `name` for command `resolve_external_bin`: command resolve_external_bin missing "
       "required key "
       "name"},
  });
  // An array payload travels as a raw byte body.
  auto bytes = invoke("plugin:path|normalize", Json::array({1, 2}));
  EXPECT_EQ(
      bytes.error,
      "invalid args `path` for command `normalize`: command normalize expected a value for key path but the "
      "IPC call used a bytes payload");
}

TEST_F(PathCommands, ResolveDirectoryChecksTheBaseNumber) {
  start();
  // The rows probe both ends of this list, since 0 and 24 are the nearest numbers outside 1 to 23.
  // The refused value is echoed as JSON, so the string "11" appears with its quotes and can be
  // told from the accepted number 11.
  const std::string expected =
      "expected one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23";
  run({
      {"resolve_directory",
       {{"directory", 0}},
       false,
       "invalid args `directory` for command `resolve_directory`: invalid value: 0, " + expected},
      {"resolve_directory",
       {{"directory", 24}},
       false,
       "invalid args `directory` for command `resolve_directory`: invalid value: 24, " + expected},
      {"resolve_directory",
       {{"directory", "11"}},
       false,
       "invalid args `directory` for command `resolve_directory`: invalid value: \"11\", " + expected},
      {"resolve_directory", Json::object(), false,
       "invalid args `directory` for command `resolve_directory`: command resolve_directory missing required "
       "key "
       "directory"},
  });
}

TEST_F(PathCommands, ResolveDirectoryReadsTheEnvironmentAtCallTime) {
  start();
  // The variables change after start(), so a command that relied on values saved at startup would
  // fail these rows.
  ScopedVariable home("HOME", "/home/tester");
  // With this variable removed the answer falls back to HOME: directory 14 gives
  // /home/tester/.local/share followed by the application's identifier.
  ScopedVariable data("XDG_DATA_HOME", std::nullopt);
  ScopedVariable cache("XDG_CACHE_HOME", "relative/cache");
  ScopedVariable config("XDG_CONFIG_HOME", "/xdg/config");
  ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedVariable temp("TMPDIR", "/scratch");
  // Directory 11 rewrites the parts of a path that would lead out of it: ".." becomes "_up_", a
  // leading slash becomes "_root_" and "." is dropped, so "/etc/./passwd" ends in
  // "_root_/etc/passwd".
  run({
      // The program runs from its build tree, so its resources are beside it; ".." cannot leave them.
      {"resolve_directory", {{"directory", 11}, {"path", "../x"}}, true, executable_dir() + "/_up_/x"},
      {"resolve_directory",
       {{"directory", 11}, {"path", "/etc/./passwd"}},
       true,
       executable_dir() + "/_root_/etc/passwd"},
      {"resolve_directory", {{"directory", 14}}, true, "/home/tester/.local/share/com.veltrane.desktop"},
      {"resolve_directory", {{"directory", 17}}, true, "/home/tester/.local/share/com.veltrane.desktop/logs"},
      // A relative XDG value is ignored.
      {"resolve_directory", {{"directory", 2}}, true, "/home/tester/.cache"},
      {"resolve_directory",
       {{"directory", 13}, {"path", "settings.json"}},
       true,
       "/xdg/config/com.veltrane.desktop/settings.json"},
      // Outside the resource directory ".." stays and an absolute path replaces the base.
      {"resolve_directory", {{"directory", 21}, {"path", "../other"}}, true, "/home/tester/../other"},
      {"resolve_directory", {{"directory", 12}, {"path", "/abs"}}, true, "/abs"},
      {"resolve_directory", {{"directory", 12}}, true, "/scratch"},
      {"resolve_directory", {{"directory", 22}}, false, "unknown path"},
      // No user-dirs file under the config directory.
      {"resolve_directory", {{"directory", 7}}, false, "unknown path"},
  });
}

// Makes a directory of its own the current one, and goes back afterwards.
class ScopedCurrentDirectory {
 public:
  // m_old is filled in the initializer list, before the body changes the directory. A directory
  // that already exists is accepted.
  explicit ScopedCurrentDirectory(const std::filesystem::path& directory)
      : m_old(std::filesystem::current_path()), m_directory(directory) {
    std::filesystem::create_directories(directory);
    std::filesystem::current_path(directory);
  }
  // Goes back before removing, so the process is never left in a deleted directory. The error_code
  // overload keeps a failed removal, such as of a directory with files in it, from throwing out of
  // the destructor.
  ~ScopedCurrentDirectory() {
    std::filesystem::current_path(m_old);
    std::error_code ignored;
    std::filesystem::remove(m_directory, ignored);
  }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path m_old;
  std::filesystem::path m_directory;
};

TEST_F(PathCommands, APathThatIsNotUtf8IsRefusedNotAltered) {
  start();
  // The six bytes of "/home/" take indexes 0 to 5, so the error must report the bad byte at index
  // 6.
  ScopedVariable home("HOME", "/home/\xff");
  const std::string base = (std::filesystem::temp_directory_path() / "veltrane-cwd-").string();
  // The process id keeps runs at the same time apart, and the bad byte is put last so that its
  // index is the path's length minus one.
  ScopedCurrentDirectory cwd(base + std::to_string(::getpid()) + "-\xfe");
  // The length comes from current_path() after the switch, because the system may report another
  // spelling than `base` when the temporary directory is reached through a link. For
  // "/tmp/veltrane-cwd-42-" plus the bad byte it is 22, which gives index 21.
  const std::string refused_cwd = "JSON error: invalid UTF-8 byte at index " +
                                  std::to_string(std::filesystem::current_path().string().size() - 1) +
                                  ": 0xFE";
  run({
      {"resolve_directory", {{"directory", 21}}, false, "JSON error: invalid UTF-8 byte at index 6: 0xFF"},
      {"resolve", {{"paths", {"a"}}}, false, refused_cwd},
      {"resolve", {{"paths", {"a", ".."}}}, false, refused_cwd},
      // An absolute element leaves the current directory behind.
      {"resolve", {{"paths", {"a", "/b", "c"}}}, true, "/b/c"},
  });
}

// Two layers are checked. Freezing the object protects `sep` and `delimiter`, but the property
// that holds the object must also be neither writable nor configurable, or a page could swap in
// another one. The results are read after both writes were tried, so unchanged values show that
// neither took effect.
TEST_F(PathFamily, PageSeesReadOnlySeparators) {
  start();
  auto result = run_js(R"(
    const plugins = window.__SHELL_INTERNALS__.plugins;
    const path = plugins.path;
    const descriptor = Object.getOwnPropertyDescriptor(plugins, 'path');
    // Both writes fail: silently here, or with a TypeError in strict code.
    try { plugins.path = { sep: '\\' }; } catch (e) {}
    try { path.sep = '\\'; } catch (e) {}
    return [path.sep, path.delimiter, Object.isFrozen(path), descriptor.writable, descriptor.configurable,
            plugins.path === path];
  )");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, Json::parse(R"(["/", ":", true, false, false, true])"));
}

}  // namespace
}  // namespace veltrane::testing
