#include "shell/store_health.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <glib/gstdio.h>

#include "settings/store_checks.h"

namespace veltrane {

namespace {

namespace fs = std::filesystem;

// Above this size a full check would hold every start up; such a store only has its schema
// read, which still finds a file that is no database at all.
constexpr std::uintmax_t kLargestFullyCheckedStore = 32 * 1024 * 1024;

void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

constexpr fs::perms kGroupAndOthers = fs::perms::group_all | fs::perms::others_all;

bool open_to_others(fs::perms permissions) {
  return (permissions & kGroupAndOthers) != fs::perms::none;
}

// Creates `folder` 0700 (parents too, as the base directory rules ask), or strips group and
// other access from it and, the first time, from everything beneath without following links.
// Nothing is ever granted: a folder the user made read-only stays so. Answers the errno of a
// failed creation, 0 otherwise.
int make_private(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return errno;
  std::error_code error;
  fs::file_status status = fs::status(folder, error);
  if (error || !fs::is_directory(status) || !open_to_others(status.permissions())) return 0;
  fs::permissions(folder, kGroupAndOthers, fs::perm_options::remove, error);
  for (auto it =
           fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    fs::file_status entry = it->symlink_status(error);
    if (error || fs::is_symlink(entry) || !open_to_others(entry.permissions())) continue;
    fs::permissions(it->path(), kGroupAndOthers, fs::perm_options::remove | fs::perm_options::nofollow,
                    error);
  }
  return 0;
}

// Writes one block into `folder` and reads how much room its file system has left.
void check_room(const std::string& folder, int creation_error) {
  int write_error = creation_error;
  if (!write_error) {
    std::string probe = folder + "/.veltrane-write-check-XXXXXX";
    int fd = g_mkstemp_full(probe.data(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      write_error = errno;
    } else {
      char block[4096] = {};
      errno = 0;
      if (write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block))
        write_error = errno ? errno : ENOSPC;
      close(fd);
      g_unlink(probe.c_str());
    }
  }
  std::uint64_t available = std::numeric_limits<std::uint64_t>::max();
  struct statvfs room {};
  if (statvfs(folder.c_str(), &room) == 0) available = std::uint64_t{room.f_bavail} * room.f_frsize;
  if (std::optional<FolderTrouble> trouble = folder_trouble(write_error, available))
    say(unwritable_folder_line(folder, *trouble));
}

// What SQLite says is wrong with the store at `path`; nullopt when it is sound, and also when
// it cannot tell (busy, locked, unreadable), since such a store may be perfectly good.
std::optional<std::string> damage_of(const fs::path& path, std::uintmax_t size) {
  sqlite3* db = nullptr;
  std::optional<std::string> damage;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    const char* check = size <= kLargestFullyCheckedStore ? "PRAGMA quick_check" : "PRAGMA schema_version";
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(db, check, -1, &statement, nullptr);
    if (result == SQLITE_OK) result = sqlite3_step(statement);
    if (result == SQLITE_ROW && size <= kLargestFullyCheckedStore) {
      const unsigned char* verdict = sqlite3_column_text(statement, 0);
      if (!verdict || std::strcmp(reinterpret_cast<const char*>(verdict), "ok") != 0)
        damage = verdict ? reinterpret_cast<const char*>(verdict) : "no verdict";
    }
    int kind = result & 0xff;
    if (!damage && (kind == SQLITE_CORRUPT || kind == SQLITE_NOTADB)) damage = sqlite3_errstr(result);
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  return damage;
}

// Moves the store and its companions to a free "broken" name beside it and says so.
void move_aside(const fs::path& store, const std::string& damage) {
  std::string base = broken_store_name(store.filename().string(), std::time(nullptr));
  std::string aside = base;
  std::error_code error;
  for (int n = 2; fs::exists(fs::symlink_status(store.parent_path() / aside, error)); ++n)
    aside = base + "-" + std::to_string(n);
  if (g_rename(store.c_str(), (store.parent_path() / aside).c_str()) != 0) {
    say(damaged_store_line(store.string(), damage, aside, std::strerror(errno)));
    return;
  }
  for (std::string_view companion : kStoreCompanions) {
    std::string from = store.string() + std::string(companion);
    g_rename(from.c_str(), (store.parent_path() / (aside + std::string(companion))).c_str());
  }
  say(damaged_store_line(store.string(), damage, aside, {}));
}

// The stores under the data folder that SQLite finds damaged, with what is wrong with each.
// Anything but a file in the cookie jar's place (a folder, a device) counts as damaged too: the
// engine could never open it. Links are the user's doing and are left as they are.
std::vector<std::pair<fs::path, std::string>> damaged_stores(const std::string& data_folder) {
  std::vector<std::pair<fs::path, std::string>> found;
  std::error_code error;
  fs::path cookies = fs::path(data_folder) / kCookieStoreName;
  fs::file_status cookie_status = fs::symlink_status(cookies, error);
  if (!error && fs::exists(cookie_status) && !fs::is_regular_file(cookie_status) &&
      !fs::is_symlink(cookie_status))
    found.emplace_back(cookies, "not a file");
  for (auto it = fs::recursive_directory_iterator(data_folder, fs::directory_options::skip_permission_denied,
                                                  error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code entry_error;
    if (!it->is_regular_file(entry_error) || it->is_symlink(entry_error) ||
        !is_store_file_name(it->path().filename().string()))
      continue;
    if (std::optional<std::string> damage = damage_of(it->path(), it->file_size(entry_error)))
      found.emplace_back(it->path(), *damage);
  }
  return found;
}

}  // namespace

void look_after_stores(const StoreFolders& folders) {
  int data_creation = make_private(folders.data);
  make_private(folders.cache);
  check_room(folders.data, data_creation);
  if (data_creation) return;
  for (const auto& [store, damage] : damaged_stores(folders.data)) move_aside(store, damage);
}

}  // namespace veltrane
