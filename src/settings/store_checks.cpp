/*
 * Recognises store files by name, names the copies put aside, and turns an errno and a free-space
 * figure into a kind of trouble and its message. Nothing here touches the file system: callers
 * pass in what they found and act on the results. Outside text is flattened to one line before it
 * enters a message.
 */
#include "settings/store_checks.h"

#include <cerrno>

#include <fmt/format.h>

namespace veltrane {

namespace {

// The endings of the engine's SQLite files under the data folder (cookies.sqlite,
// hsts-storage.sqlite, IndexedDB.sqlite3, <origin>.localstorage, observations.db).
constexpr std::array<std::string_view, 4> kStoreEndings = {".sqlite", ".sqlite3", ".localstorage", ".db"};

// Texts from outside (file names, SQLite's messages) never break the one line.
std::string one_line(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

}  // namespace

bool is_store_file_name(std::string_view file_name) {
  // The strict size test rejects a name that is nothing but an ending, such as ".db".
  for (std::string_view ending : kStoreEndings)
    if (file_name.size() > ending.size() && file_name.ends_with(ending)) return true;
  return false;
}

std::string broken_store_name(std::string_view file_name, std::time_t when) {
  std::tm utc{};
  // gmtime_r writes into the local struct, avoiding the static buffer gmtime shares between
  // threads. The stamp resolves to seconds, so the same name twice within one second gives the
  // same result.
  gmtime_r(&when, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return fmt::format("{}.broken-{}", file_name, stamp);
}

std::optional<FolderTrouble> folder_trouble(int write_error, std::uint64_t available) {
  switch (write_error) {
    // A successful trial write does not settle the matter; the free space is still compared below.
    case 0:
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      return FolderTrouble::ReadOnly;
    case ENOSPC:
    case EDQUOT:
      return FolderTrouble::NoSpace;
    default:
      return FolderTrouble::Unwritable;
  }
  // The bound is exclusive: 1048576 free bytes pass, 1048575 count as no space.
  if (available < kMinimumStoreRoom) return FolderTrouble::NoSpace;
  return std::nullopt;
}

std::string unwritable_folder_line(std::string_view folder, FolderTrouble trouble) {
  std::string_view what = trouble == FolderTrouble::ReadOnly  ? "is read-only"
                          : trouble == FolderTrouble::NoSpace ? "has no space left"
                                                              : "cannot be written";
  return fmt::format("veltrane: the data folder {} {}: logins and site data of this session will not be kept",
                     one_line(folder), what);
}

std::string damaged_store_line(std::string_view path, std::string_view reason, std::string_view aside,
                               std::string_view move_error) {
  // `aside` goes unused in this branch, since the store was not moved.
  if (!move_error.empty())
    return fmt::format("veltrane: the store {} is damaged ({}) and could not be moved aside: {}",
                       one_line(path), one_line(reason), one_line(move_error));
  return fmt::format(
      "veltrane: the store {} was damaged ({}); it is kept aside as {} and a fresh one is made",
      one_line(path), one_line(reason), one_line(aside));
}

}  // namespace veltrane
