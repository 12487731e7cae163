/*
 * Splits version text into its parts and writes it back. Parsing cuts from the right: first the
 * build metadata, then the pre-release, which leaves three dotted numbers. Each step that fails
 * returns an error naming the text it was looking at.
 */
#include "support/semver.h"

#include <charconv>

#include <fmt/format.h>

namespace veltrane {

namespace {

Result<std::uint64_t> parse_number(std::string_view part, std::string_view what) {
  std::uint64_t value = 0;
  // A lone "0" passes, but "01" is refused for its leading zero.
  if (part.empty() || (part.size() > 1 && part[0] == '0'))
    return fail(fmt::format("invalid {} version number `{}`", what, part));
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // from_chars stops at the first character that is not a digit, so "3x" leaves `end` short of the
  // part's end; a number too large for 64 bits sets `ec`.
  if (ec != std::errc{} || end != part.data() + part.size())
    return fail(fmt::format("invalid {} version number `{}`", what, part));
  return value;
}

bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    auto dot = text.find('.', start);
    auto ident = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Catches "a..b" as well as a leading or trailing dot.
    if (ident.empty()) return false;
    for (char c : ident)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
  SemVer version;
  // The plus must be cut first because build metadata may contain dashes: "1.0.0+a-b" has the
  // build "a-b" and no pre-release.
  auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(version.build)) return fail(fmt::format("invalid build metadata in `{}`", text));
    text = text.substr(0, plus);
  }
  auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (!valid_identifiers(version.pre_release)) return fail(fmt::format("invalid pre-release in `{}`", text));
    text = text.substr(0, dash);
  }
  auto first = text.find('.');
  auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos)
    return fail(fmt::format("unexpected end of version `{}`", text));
  VELTRANE_TRY(major, parse_number(text.substr(0, first), "major"));
  VELTRANE_TRY(minor, parse_number(text.substr(first + 1, second - first - 1), "minor"));
  VELTRANE_TRY(patch, parse_number(text.substr(second + 1), "patch"));
  version.major = major;
  version.minor = minor;
  version.patch = patch;
  return version;
}

std::string SemVer::str() const {
  std::string text = fmt::format("{}.{}.{}", major, minor, patch);
  if (!pre_release.empty()) text += "-" + pre_release;
  if (!build.empty()) text += "+" + build;
  return text;
}

}  // namespace veltrane
