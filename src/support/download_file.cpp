/*
 * Claims a name for a download by creating an empty file, and later removes that file only if
 * device and inode still match. The reservation holds no open descriptor; the path and the two
 * numbers are all that carry over between calls.
 */
#include "support/download_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/download_name.h"

namespace veltrane {

namespace {

// Inclusive, so with the bare name there are 10000 tries.
constexpr unsigned kLastNumber = 9999;

// 0 when nothing is at `path`, EEXIST when something is, else why it cannot be told.
int lookup(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0) return EEXIST;
  return errno == ENOENT ? 0 : errno;
}

}  // namespace

Result<ReservedFile> reserve_download_file(const std::string& directory, std::string_view name) {
  std::string prefix = directory;
  if (!prefix.ends_with('/')) prefix += '/';
  for (unsigned n = 0; n <= kLastNumber; ++n) {
    std::string path = prefix + numbered_file_name(name, n);
    int partial = lookup(path + std::string(kPartialDownloadSuffix));
    // A leftover partial file also makes the name taken; any other lookup error ends the search.
    if (partial == EEXIST) continue;
    if (partial != 0) return fail(std::strerror(partial));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      // Something took the name since the lookup, so the next number is tried.
      if (errno == EEXIST) continue;
      return fail(std::strerror(errno));
    }
    struct stat info;
    // Asks the descriptor, not the path, so the inode is that of the file just created.
    int stat_result = ::fstat(fd, &info);
    ::close(fd);
    if (stat_result != 0) return fail(std::strerror(errno));
    return ReservedFile{std::move(path), info.st_dev, info.st_ino};
  }
  return fail("every name for this file is taken");
}

Result<ReservedFile> file_at(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return fail(std::strerror(errno));
  return ReservedFile{path, info.st_dev, info.st_ino};
}

bool remove_reserved_file(const ReservedFile& file) {
  struct stat info;
  // lstat does not follow links, so a symlink now at the path is compared by its own inode.
  if (::lstat(file.path.c_str(), &info) != 0) return false;
  if (info.st_dev != file.device || info.st_ino != file.inode) return false;
  return ::unlink(file.path.c_str()) == 0;
}

}  // namespace veltrane
