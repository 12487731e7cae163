#include "app/command_reference.h"

#include <fmt/format.h>

#include "commands/image/image.h"
#include "permissions/access_decision.h"
#include "support/arguments.h"

namespace veltrane {

namespace {

std::string how_it_runs(const HowItRuns& run) {
  return std::visit(
      [](const auto& mode) -> std::string {
        using Mode = std::decay_t<decltype(mode)>;
        if constexpr (std::is_same_v<Mode, AtOnce>)
          return "at once, on the main thread";
        else if constexpr (std::is_same_v<Mode, AtOnceAnsweringLater>)
          return "at once, on the main thread, answered after its deliveries";
        else if constexpr (std::is_same_v<Mode, AsTask>)
          return "as a task on the worker pool";
        else if constexpr (std::is_same_v<Mode, AsTaskAnsweringLater>)
          return "as a task on the worker pool, answered when the desktop answers";
        else if (mode.find_on == FindOn::DeliveringThread)
          return "at once, on the main thread";
        else
          return "arguments read on the worker pool, the work then on the main thread";
      },
      run);
}

// Table cells hold plain text: a bar would end the cell.
std::string cell(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '|') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// An error text as code, so its own quotes and backticks read as written.
std::string as_code(std::string_view text) {
  return fmt::format("`` {} ``", text);
}

// What a failed argument reads, taken from the decoder itself.
std::string argument_error(const Arguments& arguments) {
  auto value = arguments.required<Json>("{}");
  return value ? std::string() : value.error().message;
}

void write_bridge_errors(std::string& out) {
  out += "## Errors any command can answer\n\n";
  out += "A command's promise is rejected with one text. `{}` marks where a value goes.\n\n";
  out += fmt::format("- {}: the key is not granted to the calling window.\n", as_code(not_allowed("{}")));
  out += fmt::format("- {}: no family has that name.\n", as_code(plugin_not_found("{}")));
  out += fmt::format("- {}: the family does not handle the command (named without the family).\n",
                     as_code(command_not_found("{}")));
  out +=
      fmt::format("- {}: an argument could not be read (argument, command, the reader's message), such as\n",
                  as_code(invalid_args("{}", "{}", "{}").message));
  out += fmt::format("  {} for a missing one or\n", as_code(argument_error(Arguments("{}", Json::object()))));
  out += fmt::format("  {} when the call sent bytes.\n\n", as_code(argument_error(Arguments("{}", Bytes{}))));
}

void write_resource_lifetime(std::string& out) {
  out += "## Resource ids\n\n";
  out += fmt::format(
      "Images, menus and menu items that a command answers by resource id (`rid`) are held in the calling\n"
      "web view's table. They stay there through the page's reloads and navigations, until the page closes\n"
      "them with `plugin:resources|close` or the web view ends. When the page's web process ends (it crashed,\n"
      "ran out of memory, or was ended because the page stopped responding), the table is emptied: the\n"
      "document that could name them is gone, and an old id answers {}.\n\n",
      as_code(kInvalidResourceIdText));
}

void write_errors(std::string& out, const Plugin& plugin) {
  auto texts = plugin.error_texts();
  if (texts.empty()) {
    out += "Its commands answer no errors of their own.\n\n";
    return;
  }
  out += "Errors of its commands, besides the ones every command can answer:\n\n";
  for (const auto& text : texts) out += fmt::format("- {}\n", as_code(text));
  out += "\n";
}

void write_command(std::string& out, std::string_view key, const Command& command) {
  out += fmt::format("### `{}`\n\n", key);
  if (command.arguments.empty()) {
    out += "Arguments: none.\n\n";
  } else {
    out += "| argument | type | required | when absent or null |\n|---|---|---|---|\n";
    for (const auto& argument : command.arguments) {
      bool required = argument.presence == Presence::Required;
      out += fmt::format("| `{}` | {} | {} | {} |\n", argument.name, cell(argument.type),
                         required ? "yes" : "no", cell(argument.when_absent));
    }
    out += "\n";
  }
  out += fmt::format("Answer: {}.\n\nRuns: {}.\n\n", command.answer, how_it_runs(command.run));
}

void write_family(std::string& out, const GrantedFamily& family) {
  out += fmt::format("## `{}`\n\n", family.name);
  if (!family.plugin) {
    out += fmt::format("Granted, but no family has this name: every key answers {}.\n\n",
                       as_code(plugin_not_found(family.name)));
    for (const auto& command : family.commands)
      out += fmt::format("- `plugin:{}|{}`\n", family.name, command.name);
    out += "\n";
    return;
  }
  write_errors(out, *family.plugin);
  for (const auto& command : family.commands) {
    auto key = fmt::format("plugin:{}|{}", family.name, command.name);
    if (command.command) {
      write_command(out, key, *command.command);
    } else {
      out += fmt::format("### `{}`\n\nGranted, but the family does not handle it: the page hears {}.\n\n",
                         key, as_code(command_not_found(command.name)));
    }
  }
}

}  // namespace

std::string command_reference_markdown(const CommandSources& sources) {
  std::string out;
  out += "# Command reference\n\n";
  out += fmt::format(
      "Generated from the command families' tables by `veltrane-command-reference`; do not edit. Refresh it\n"
      "with `{}`.\n\n",
      kRefreshCommandReference);
  out += fmt::format(
      "The page calls a command with `__SHELL_INTERNALS__.invoke(key, arguments)`, where the key is\n"
      "`plugin:<family>|<command>` and the arguments are one JSON object. These are the {} keys granted to\n"
      "the window `main`; every other key is refused.\n\n",
      sources.granted_keys.size());
  write_bridge_errors(out);
  write_resource_lifetime(out);
  for (const auto& family : group_granted_commands(sources.plugins, sources.granted_keys))
    write_family(out, family);
  for (const Plugin* plugin : ungated_families(sources.plugins, sources.granted_keys)) {
    out += fmt::format(
        "## `{}` (never gated)\n\nThe bridge's own family: no grant lists it and every page may call it.\n\n",
        plugin->name());
    write_errors(out, *plugin);
    for (const auto& command : plugin->commands())
      write_command(out, fmt::format("plugin:{}|{}", plugin->name(), command.name), command);
  }
  // One newline at the end of the file.
  while (out.ends_with("\n\n")) out.pop_back();
  return out;
}

}  // namespace veltrane
