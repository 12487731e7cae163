#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// The rules of the start-up checks of the web engine's stores: which files are SQLite stores,
// where a damaged one is put aside, and the one line each finding writes.

// Below this much free space in the data folder the engine's stores cannot be kept reliably.
inline constexpr std::uint64_t kMinimumStoreRoom = 1024 * 1024;

// Files SQLite keeps beside a database; they belong to it and move with it.
inline constexpr std::array<std::string_view, 3> kStoreCompanions = {"-wal", "-shm", "-journal"};

// Whether a file of this name under the data folder is one of the engine's SQLite stores: the
// cookie jar, HSTS, local storage and IndexedDB files.
bool is_store_file_name(std::string_view file_name);

// The name a damaged store is kept under beside the fresh one: "<name>.broken-<UTC time>",
// e.g. "cookies.sqlite.broken-20261221T111155Z". It is no store name, so later starts leave it.
std::string broken_store_name(std::string_view file_name, std::time_t when);

enum class FolderTrouble : std::uint8_t { ReadOnly, NoSpace, Unwritable };

// What keeps the data folder from taking writes: `write_error` is the errno of a trial write
// (0 when it succeeded), `available` the free bytes the file system reports for it.
std::optional<FolderTrouble> folder_trouble(int write_error, std::uint64_t available);

// The line for a data folder that cannot take writes.
std::string unwritable_folder_line(std::string_view folder, FolderTrouble trouble);

// The line for a damaged store: moved aside as `aside` (a file name beside it), or, when
// `move_error` is not empty, left in place for that reason. `reason` is what SQLite said.
std::string damaged_store_line(std::string_view path, std::string_view reason, std::string_view aside,
                               std::string_view move_error);

}  // namespace veltrane
