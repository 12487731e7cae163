#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/result.h"

// Path arithmetic of the path family. Everything is lexical on '/'-separated texts: no
// symbolic link is followed and nothing is looked up on disk, except the current directory
// that `resolve` starts from.
namespace veltrane::path {

inline constexpr std::string_view kNoParentText = "path does not have a parent";
inline constexpr std::string_view kNoExtensionText = "path does not have an extension";
inline constexpr std::string_view kNoBasenameText = "path does not have a basename";
// With the system's message.
inline constexpr std::string_view kNoCurrentDirText = "failed to read current dir: {}";

// Drops "." components, lets ".." remove the last component collected so far (nothing at
// the start) and keeps a leading root; components are rejoined with single slashes.
std::string normalize_lexically(std::string_view path);

// Each non-empty element gets a trailing "/" unless it ends with "/" or "\"; the concatenation
// is normalised lexically and "" becomes ".". A later element that begins with "/" does not
// reset the path: it is an ordinary component after the separator.
std::string join(std::span<const std::string> paths);

// Lexical normalisation that keeps a trailing separator and answers "." for "" and ".", ".."
// for "..", and "./" for a relative path that ends with a separator and normalises away.
std::string normalize(std::string_view path);

// `paths` appended in order to `start`, an element beginning with "/" replacing what came
// before, then normalised lexically, bytes that are not UTF-8 kept. Absolute whenever `start` is.
std::string resolve_from(std::string_view start, std::span<const std::string> paths);

// `resolve_from` the process's current directory.
Result<std::string> resolve(std::span<const std::string> paths);

// The path without its final component, as written ("a//b/c" gives "a//b").
Result<std::string> dirname(std::string_view path);

// The text after the last "." of the final component, when that dot is not its first character.
Result<std::string> extname(std::string_view path);

// The final component (a trailing "/" or "." is ignored), with `ext` removed once from its end.
Result<std::string> basename(std::string_view path, const std::optional<std::string>& ext);

bool is_absolute(std::string_view path);

}  // namespace veltrane::path
