#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace veltrane {

// The entries of an xdg-user-dirs file ("user-dirs.dirs"), keyed by the name between "XDG_"
// and "_DIR" (MUSIC, DESKTOP, ...). Values are double-quoted, either absolute or "$HOME/"
// followed by a path under `home`; other lines, comments and unquoted values are skipped.
// A later line for the same name wins, as it would in the shell that sources the file.
std::map<std::string, std::string, std::less<>> parse_user_dirs(std::string_view contents,
                                                                std::string_view home);

}  // namespace veltrane
