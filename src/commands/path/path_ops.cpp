#include "commands/path/path_ops.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "support/percent_decode.h"

namespace veltrane::path {

namespace {

// Removes trailing separators and "." components, which never count as the final component.
std::string_view trim_back(std::string_view path) {
  while (!path.empty()) {
    auto slash = path.rfind('/');
    auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!last.empty() && last != ".") break;
    path = path.substr(0, slash == std::string_view::npos ? 0 : slash);
  }
  return path;
}

// The final component when it is a name: not a root, not "." and not "..".
std::optional<std::string_view> final_name(std::string_view path) {
  path = trim_back(path);
  if (path.empty()) return std::nullopt;
  auto slash = path.rfind('/');
  auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last == "..") return std::nullopt;
  return last;
}

bool is_utf8(std::string_view text) {
  return utf8_lossy(text) == text;
}

bool ends_with_separator(std::string_view text) {
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// Appends `tail` after a separator; an absolute `tail` replaces `base` instead.
std::string append(std::string_view base, std::string_view tail) {
  if (tail.starts_with('/')) return std::string(tail);
  std::string result(base);
  if (!result.empty() && result.back() != '/') result += '/';
  result += tail;
  return result;
}

// The normalisation on bytes: what is not UTF-8 stays as it is.
std::string normalize_bytes(std::string_view path) {
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    auto part = path.substr(start, end - start);
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    start = end + 1;
  }
  std::string result = is_absolute(path) ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) result += '/';
    result += kept[i];
  }
  return result;
}

}  // namespace

std::string normalize_lexically(std::string_view path) {
  return utf8_lossy(normalize_bytes(path));
}

std::string join(std::span<const std::string> paths) {
  std::string joined;
  for (const auto& element : paths) {
    // An empty element adds nothing; given its own separator it would become a root.
    if (element.empty()) continue;
    joined += element;
    if (!ends_with_separator(element)) joined += '/';
  }
  auto result = normalize_lexically(joined);
  return result.empty() ? "." : result;
}

std::string normalize(std::string_view path) {
  auto result = normalize_lexically(path);
  if (result.empty() && (path.empty() || path == ".")) return ".";
  if (result.empty() && path == "..") return "..";
  // The trailing separator comes back, even onto a lone root ("//"). A relative path that
  // normalised away keeps its "." so that the separator does not turn it into the root.
  if (ends_with_separator(path)) result += result.empty() ? "./" : "/";
  return result;
}

std::string resolve_from(std::string_view start, std::span<const std::string> paths) {
  std::string combined(start);
  for (const auto& element : paths) combined = append(combined, element);
  // The start comes from the file system and need not be UTF-8; replacing its bytes would name
  // another file, so they are kept for the caller to refuse.
  return normalize_bytes(combined);
}

Result<std::string> resolve(std::span<const std::string> paths) {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return fail(fmt::format(kNoCurrentDirText, std::strerror(errno)));
    buffer.resize(buffer.size() * 2);
  }
  return resolve_from(buffer.data(), paths);
}

Result<std::string> dirname(std::string_view path) {
  // A leading root or a leading "." is a component of its own, ahead of the named ones.
  bool root = is_absolute(path);
  bool current = !root && (path == "." || path.starts_with("./"));
  std::size_t front = root || current ? 1 : 0;
  auto body = trim_back(path.substr(front));
  if (body.empty()) {
    if (current) return std::string();
    return fail(std::string(kNoParentText));
  }
  auto slash = body.rfind('/');
  body = trim_back(body.substr(0, slash == std::string_view::npos ? 0 : slash));
  return std::string(path.substr(0, front)) + std::string(body);
}

Result<std::string> extname(std::string_view path) {
  auto name = final_name(path);
  if (name) {
    auto dot = name->rfind('.');
    if (dot != std::string_view::npos && dot != 0) {
      auto extension = name->substr(dot + 1);
      if (is_utf8(extension)) return std::string(extension);
    }
  }
  return fail(std::string(kNoExtensionText));
}

Result<std::string> basename(std::string_view path, const std::optional<std::string>& ext) {
  auto name = final_name(path);
  if (!name || !is_utf8(*name)) return fail(std::string(kNoBasenameText));
  if (ext && name->ends_with(*ext)) name->remove_suffix(ext->size());
  return std::string(*name);
}

bool is_absolute(std::string_view path) {
  return path.starts_with('/');
}

}  // namespace veltrane::path
