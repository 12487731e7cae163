/*
 * Checks the command families' tables against the granted keys and against themselves. One pass
 * looks for commands whose key is not in the granted set, the other compares each argument's
 * example with its declared type. Both collect fault lines instead of stopping at the first, so
 * one run reports them together, and an empty result means no fault was found.
 */
#include "app/command_drift.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "bridge/channel_fetch.h"
#include "support/json.h"

namespace veltrane {

namespace {

// Must spell a key exactly as the granted set does, because the lookup compares whole strings.
std::string key_of(const Plugin& plugin, const Command& command) {
  return fmt::format("plugin:{}|{}", plugin.name(), command.name);
}

// The JSON type a declaration's type text starts with; nullopt for "any JSON value".
std::optional<std::string_view> declared_json_type(std::string_view type) {
  // The space is part of the match: "any JSON value" skips the type comparison, while a bare "any"
  // falls through to the last return and equals no example type.
  if (type.starts_with("any ")) return std::nullopt;
  if (type.starts_with("[")) return "array";
  // Only the start has to match, so a type text can go on with details: "number of pixels" gives
  // "number".
  for (std::string_view word : {"string", "number", "boolean", "array", "object"})
    if (type.starts_with(word)) return word;
  // An unknown type text comes back whole, so "integer" differs from the type of a numeric example
  // and is reported.
  return type;
}

// The JSON type of an example. The explorer fills placeholders ("$Menu", "$callback") with a
// fresh resource, event or callback id, and "$channel" with a channel reference.
std::string_view example_json_type(const Json& example) {
  if (example.is_string()) {
    auto text = example.get<std::string>();
    // "$Menu" counts as a number; "$channel" and plain text such as "main" count as strings.
    return text.starts_with("$") && text != "$channel" ? "number" : "string";
  }
  if (example.is_number()) return "number";
  if (example.is_boolean()) return "boolean";
  if (example.is_array()) return "array";
  if (example.is_object()) return "object";
  return "null";
}

}  // namespace

std::vector<std::string> ungranted_declarations(const std::vector<std::unique_ptr<Plugin>>& plugins,
                                                const std::set<std::string>& granted_keys) {
  std::vector<std::string> faults;
  for (const auto& plugin : plugins) {
    if (plugin->name() == kChannelPluginName) continue;
    for (const auto& command : plugin->commands()) {
      auto key = key_of(*plugin, command);
      if (granted_keys.contains(key)) continue;
      // Permission names use hyphens where command names use underscores: "set_title" becomes
      // "allow-set-title".
      std::string permission = fmt::format("allow-{}", command.name);
      std::replace(permission.begin(), permission.end(), '_', '-');
      faults.push_back(fmt::format(
          "{} is declared by its family, but no grant reaches it: src/permissions/builtin_catalogue.cpp needs "
          "\"{}\" among the family's commands and \"{}\" in its defaults",
          key, command.name, permission));
    }
  }
  return faults;
}

std::vector<std::string> argument_declaration_faults(const Plugin& plugin) {
  std::vector<std::string> faults;
  for (const auto& command : plugin.commands()) {
    auto key = key_of(plugin, command);
    std::set<std::string_view> names;
    for (const auto& argument : command.arguments) {
      auto fault = [&](std::string_view what) {
        faults.push_back(fmt::format("{}: argument {} {}", key, argument.name, what));
      };
      // A repeated name is reported but not skipped, so the example of the second declaration is
      // still checked.
      if (!names.insert(argument.name).second) fault("is declared twice");
      if (argument.example.empty()) {
        if (argument.presence == Presence::Required) fault("is required but has no example");
        continue;
      }
      // With exceptions turned off, bad JSON gives a discarded value, which becomes a fault line
      // instead of ending the run.
      auto example = Json::parse(argument.example, nullptr, false);
      if (example.is_discarded()) {
        fault(fmt::format("has an example that is not JSON: {}", argument.example));
        continue;
      }
      auto declared = declared_json_type(argument.type);
      auto given = example_json_type(example);
      // A null example stands for leaving the argument out, so it fits any declared type when the
      // argument is optional. For a required one, null is compared like any other type.
      bool optional_left_out = given == "null" && argument.presence == Presence::Optional;
      if (declared && !optional_left_out && *declared != given)
        fault(fmt::format("is declared as {} but its example is {}: {}", argument.type, given,
                          argument.example));
    }
  }
  return faults;
}

std::vector<std::string> declaration_faults(const std::vector<std::unique_ptr<Plugin>>& plugins,
                                            const std::set<std::string>& granted_keys) {
  auto faults = ungranted_declarations(plugins, granted_keys);
  for (const auto& plugin : plugins)
    for (auto& fault : argument_declaration_faults(*plugin)) faults.push_back(std::move(fault));
  return faults;
}

}  // namespace veltrane
