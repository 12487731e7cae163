#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "support/result.h"

namespace veltrane {

// A file a download created for itself, known by its inode so that only that very file is
// ever removed again.
struct ReservedFile {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};

// The engine writes a download into this name beside its destination and moves it over the
// destination when done.
inline constexpr std::string_view kPartialDownloadSuffix = ".wkdownload";

// Creates an empty file for `name` in `directory` under the first free name of "name",
// "name (1)", "name (2)", ...: free means neither it nor its partial file exists. The file is
// made with O_CREAT | O_EXCL, so a file that appears meanwhile is never taken over. Fails with
// the system's reason when the directory refuses, or when no number up to a limit is free.
Result<ReservedFile> reserve_download_file(const std::string& directory, std::string_view name);

// The file now at `path`, known by its inode from now on: the engine moves what it wrote over
// the reserved file, so a finished download is a new file at the same path.
Result<ReservedFile> file_at(const std::string& path);

// Removes `file` if the path still names the file that was reserved; a file put in its place by
// anyone else stays. Answers whether it removed it.
bool remove_reserved_file(const ReservedFile& file);

}  // namespace veltrane
