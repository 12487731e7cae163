#pragma once

#include <string>
#include <string_view>

namespace veltrane {

// The longest file name a download gets, in bytes: room is left below the file system's 255
// for a " (N)" and for the engine's ".wkdownload" while the file is written.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;

// What a download is saved as when it suggests no usable name.
inline constexpr std::string_view kFallbackDownloadName = "download";

// The name a site suggests for a download reduced to a plain file name: only what follows the
// last '/' or '\', without control characters, without leading dots and spaces (no hidden files,
// no "." or ".."), invalid UTF-8 replaced by '_', and cut to kMaxDownloadNameBytes on a
// character boundary, keeping a short extension. Empty results become kFallbackDownloadName.
std::string plain_file_name(std::string_view suggested);

// `name` itself for 0, else `name` with " (n)" before its extension: "report.pdf" becomes
// "report (1).pdf", "notes" becomes "notes (1)".
std::string numbered_file_name(std::string_view name, unsigned n);

}  // namespace veltrane
