/*
 * Checks the helpers that recognise a store by its file name, name the copy of a damaged one, and
 * turn a write error and the free room into a folder trouble and a message. Names, times, error
 * numbers and amounts of room all go in as plain arguments, and no test sets up a folder or a
 * store. The results are compared with exact strings and values, so a change of wording or of a
 * bound shows up here.
 */
#include "settings/store_checks.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace veltrane {
namespace {

TEST(StoreChecks, KnowsTheEnginesStoresByTheirNamesAndNothingElse) {
  struct Case {
    const char* name;
    bool store;
  };
  // The suffix has to end the name and has to follow something:
  // cookies.sqlite.broken-20261221T111155Z contains .sqlite but does not end with it, and .sqlite
  // alone has nothing in front of the suffix.
  const Case cases[] = {
      {"cookies.sqlite", true},
      {"hsts-storage.sqlite", true},
      {"IndexedDB.sqlite3", true},
      {"http_127.0.0.1_8080.localstorage", true},
      {"observations.db", true},
      // SQLite's companions go with their store, never on their own.
      {"cookies.sqlite-wal", false},
      {"IndexedDB.sqlite3-shm", false},
      {"cookies.sqlite-journal", false},
      // A store kept aside is left alone by later starts.
      {"cookies.sqlite.broken-20261221T111155Z", false},
      {".sqlite", false},
      {"salt", false},
      {"origin", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_store_file_name(c.name), c.store) << c.name;
}

TEST(StoreChecks, ADamagedStoreIsKeptUnderItsNameAndTheUtcTime) {
  // 2026-12-21 11:11:55 UTC.
  EXPECT_EQ(broken_store_name("cookies.sqlite", 1797851515), "cookies.sqlite.broken-20261221T111155Z");
  // Second zero shows the padding: month and day come out as 01 and the time as 000000, so the
  // stamp keeps its width.
  EXPECT_EQ(broken_store_name("IndexedDB.sqlite3", 0), "IndexedDB.sqlite3.broken-19700101T000000Z");
}

TEST(StoreChecks, TellsWhyTheDataFolderTakesNoWrites) {
  // Far above the minimum, so that in the rows with an error number the room cannot be what
  // decides.
  constexpr std::uint64_t kPlenty = 64 * kMinimumStoreRoom;
  struct Case {
    int write_error;
    std::uint64_t available;
    std::optional<FolderTrouble> trouble;
  };
  // An error number is judged before the room: EROFS with 0 available is ReadOnly, not NoSpace.
  // Only with error 0 does the room count, and its bound is inclusive: exactly kMinimumStoreRoom
  // is no trouble, one less is NoSpace. EIO stands for an error without a meaning of its own here
  // and gives Unwritable.
  const Case cases[] = {
      {0, kPlenty, std::nullopt},
      {0, kMinimumStoreRoom, std::nullopt},
      {0, kMinimumStoreRoom - 1, FolderTrouble::NoSpace},
      {0, 0, FolderTrouble::NoSpace},
      {ENOSPC, kPlenty, FolderTrouble::NoSpace},
      {EDQUOT, kPlenty, FolderTrouble::NoSpace},
      {EACCES, kPlenty, FolderTrouble::ReadOnly},
      {EPERM, kPlenty, FolderTrouble::ReadOnly},
      {EROFS, 0, FolderTrouble::ReadOnly},
      {EIO, kPlenty, FolderTrouble::Unwritable},
  };
  for (const Case& c : cases)
    EXPECT_EQ(folder_trouble(c.write_error, c.available), c.trouble) << c.write_error << " " << c.available;
}

TEST(StoreChecks, EachFindingIsOneLineNamingThePlace) {
  struct Case {
    std::string line;
    const char* expected;
  };
  // The last argument of damaged_store_line picks the sentence. Empty means the move worked, and
  // the new name is quoted; otherwise it is the reason the move failed, and the new name is left
  // out. A newline in the path, the report or the new name becomes one space.
  const Case cases[] = {
      {unwritable_folder_line("/h/.local/share/veltrane", FolderTrouble::ReadOnly),
       "veltrane: the data folder /h/.local/share/veltrane is read-only: logins and site data of this "
       "session will not be kept"},
      {unwritable_folder_line("/h/.local/share/veltrane", FolderTrouble::NoSpace),
       "veltrane: the data folder /h/.local/share/veltrane has no space left: logins and site data of this "
       "session will not be kept"},
      {unwritable_folder_line("/h/.local/share/veltrane", FolderTrouble::Unwritable),
       "veltrane: the data folder /h/.local/share/veltrane cannot be written: logins and site data of this "
       "session will not be kept"},
      {damaged_store_line("/d/cookies.sqlite", "file is not a database", "cookies.sqlite.broken-1", ""),
       "veltrane: the store /d/cookies.sqlite was damaged (file is not a database); it is kept aside as "
       "cookies.sqlite.broken-1 and a fresh one is made"},
      {damaged_store_line("/d/cookies.sqlite", "not a file", "cookies.sqlite.broken-1", "Permission denied"),
       "veltrane: the store /d/cookies.sqlite is damaged (not a file) and could not be moved aside: "
       "Permission denied"},
      // Texts from outside (a folder name, SQLite's report of several pages) stay on the line.
      {damaged_store_line("/d/a\nb.db", "Page 3: bad\nPage 4: bad", "a\nb.db.broken-1", ""),
       "veltrane: the store /d/a b.db was damaged (Page 3: bad Page 4: bad); it is kept aside as "
       "a b.db.broken-1 and a fresh one is made"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected);
}

}  // namespace
}  // namespace veltrane
