/*
 * Parses user-dirs text in one pass into a map from short name to path. Each line is trimmed,
 * split at its first equals sign, checked for the form of key and value, then expanded against the
 * given home. A line that fails a check is skipped without ending the parse.
 */
#include "settings/user_dirs.h"

namespace veltrane {

namespace {

// Carriage return counts as blank, so lines ending in CRLF still end in their closing quote.
std::string_view trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The file is written for a shell: a backslash makes the next character literal.
std::string unescape(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept.
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    result += text[i];
  }
  return result;
}

}  // namespace

std::map<std::string, std::string, std::less<>> parse_user_dirs(std::string_view contents,
                                                                std::string_view home) {
  constexpr std::string_view key_prefix = "XDG_";
  constexpr std::string_view key_suffix = "_DIR";
  constexpr std::string_view home_prefix = "$HOME/";
  std::map<std::string, std::string, std::less<>> entries;
  while (!contents.empty()) {
    auto end = contents.find('\n');
    auto line = trim(contents.substr(0, end));
    // Advancing before the checks lets every `continue` below still make progress.
    contents = end == std::string_view::npos ? std::string_view{} : contents.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;

    auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    auto key = trim(line.substr(0, equals));
    auto value = trim(line.substr(equals + 1));
    // The strict minimum of 8 characters rules out "XDG__DIR", whose name would be empty.
    if (key.size() <= key_prefix.size() + key_suffix.size() || !key.starts_with(key_prefix) ||
        !key.ends_with(key_suffix))
      continue;
    // The size test keeps a single quote from serving as both ends, which would make the size() -
    // 2 below wrap around.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);

    std::string path;
    if (value == "$HOME" || value == home_prefix) {
      // Pointing an entry at the home directory is how a user turns that directory off;
      // the entry then names the home directory itself.
      path = home;
    } else if (value.starts_with(home_prefix)) {
      path = home;
      // Avoids a doubled slash when home is "/".
      if (!path.ends_with('/')) path += '/';
      path += unescape(value.substr(home_prefix.size()));
    } else if (value.starts_with('/')) {
      path = unescape(value);
    } else {
      continue;
    }
    // For "XDG_MUSIC_DIR", 13 characters, this takes 5 from offset 4: "MUSIC".
    auto name = key.substr(key_prefix.size(), key.size() - key_prefix.size() - key_suffix.size());
    entries.insert_or_assign(std::string(name), std::move(path));
  }
  return entries;
}

}  // namespace veltrane
