#include <string>
#include <vector>

#include "commands/path/path_ops.h"
#include "fuzz_check.h"
#include "support/percent_decode.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

// The input as the path elements of one call, split at NUL bytes.
std::vector<std::string> elements_of(std::string_view text) {
  std::vector<std::string> elements;
  for (std::size_t start = 0;;) {
    auto end = text.find('\0', start);
    elements.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return elements;
}

bool ends_with_separator(std::string_view text) {
  return text.ends_with('/') || text.ends_with('\\');
}

bool starts_absolute(const std::vector<std::string>& elements) {
  for (const auto& element : elements)
    if (!element.empty()) return path::is_absolute(element);
  return false;
}

void check_normalize(std::string_view input) {
  auto once = path::normalize(input);
  check(is_utf8(once), "normalize gives UTF-8", once);
  // Not fixed points: an empty result ("a/.." gives "", then "."), and a separator that the
  // result ends with but the input did not ("/." gives "/", then "//").
  bool gained_separator = ends_with_separator(once) && !ends_with_separator(input);
  if (!once.empty() && !gained_separator)
    check(path::normalize(once) == once, "normalize is idempotent", once);
  check(path::is_absolute(once) == path::is_absolute(input), "normalize keeps a path absolute or relative");
}

void check_join(const std::vector<std::string>& elements) {
  auto joined = path::join(elements);
  check(!joined.empty() && is_utf8(joined), "join gives a non-empty UTF-8 text", joined);
  check(path::is_absolute(joined) == starts_absolute(elements), "join is absolute when its first element is");
  if (joined != ".") check(path::normalize_lexically(joined) == joined, "join gives a normal path", joined);
}

// From a UTF-8 start; only a current directory that is not UTF-8 gives other bytes, which the
// family refuses.
void check_resolve(std::vector<std::string> elements) {
  for (auto& element : elements) element = utf8_lossy(element);
  auto resolved = path::resolve_from("/start", elements);
  check(path::is_absolute(resolved) && is_utf8(resolved), "resolving from a root stays absolute", resolved);
  check(path::normalize_lexically(resolved) == resolved, "resolve gives a normal path", resolved);
}

// Pages send paths as JSON strings, so the component functions see UTF-8 only.
void check_components(const std::string& page_path) {
  if (auto parent = path::dirname(page_path))
    check(is_utf8(*parent) && page_path.starts_with(*parent), "dirname is a prefix of the path", *parent);
  else
    check(parent.error().message == "path does not have a parent", "dirname's one failure");
  if (auto extension = path::extname(page_path))
    check(is_utf8(*extension) && page_path.find("." + *extension) != std::string::npos,
          "extname is the text after a dot of the path", *extension);
  else
    check(extension.error().message == "path does not have an extension", "extname's one failure");
  auto base = path::basename(page_path, std::nullopt);
  if (base)
    check(is_utf8(*base) && page_path.find(*base) != std::string::npos, "basename is part of the path",
          *base);
  else
    check(base.error().message == "path does not have a basename", "basename's one failure");
}

}  // namespace

// Path arithmetic never fails on what a page sends and always answers UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto elements = elements_of(text_of(data, size));
  for (const auto& element : elements) {
    check_normalize(element);
    check_components(utf8_lossy(element));
  }
  check_join(elements);
  check_resolve(elements);
  return 0;
}
