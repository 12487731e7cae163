#include "app/explorer_commands.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "app/command_reference.h"

namespace veltrane {

namespace {

// The declared examples as one argument object; arguments without an example are left out.
Json example_arguments(const GrantedCommand& granted) {
  Json arguments = Json::object();
  if (!granted.command) return arguments;
  for (const auto& argument : granted.command->arguments)
    if (!argument.example.empty()) arguments[std::string(argument.name)] = Json::parse(argument.example);
  return arguments;
}

// A property name as the script writes it: bare when it is an identifier.
std::string property(const std::string& name) {
  bool bare = !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front())) &&
              std::all_of(name.begin(), name.end(),
                          [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  return bare ? name : Json(name).dump();
}

}  // namespace

std::string explorer_commands_script(const CommandSources& sources) {
  std::string out = fmt::format(
      "// Generated from the command families' tables by veltrane-command-reference; do not edit.\n"
      "// Refresh it with: {}\n"
      "//\n"
      "// The {} command keys granted to the main window, with example arguments for each.\n",
      kRefreshCommandReference, sources.granted_keys.size());
  out +=
      "// Placeholders in arguments are filled in when a command runs (see explorer.js):\n"
      "//   \"$callback\"  a fresh callback id whose calls appear in the event log\n"
      "//   \"$channel\"   a fresh channel reference whose messages appear in the channel log\n"
      "//   \"$Menu\", \"$Submenu\", \"$MenuItem\", \"$Check\", \"$Icon\", \"$Predefined\"\n"
      "//                the resource id of the last menu object of that kind the explorer received\n"
      "//   \"$image\"     the resource id of the last image made with plugin:image|new\n"
      "//   \"$listener\"  the event id of the last plugin:event|listen\n"
      "\"use strict\";\n\n"
      "const EXPLORER_COMMANDS = {\n";
  for (const auto& family : group_granted_commands(sources.plugins, sources.granted_keys)) {
    out += fmt::format("  {}: {{\n", property(family.name));
    for (const auto& command : family.commands)
      out += fmt::format("    {}: {},\n", property(command.name), example_arguments(command).dump());
    out += "  },\n";
  }
  out += "};\n";
  return out;
}

}  // namespace veltrane
