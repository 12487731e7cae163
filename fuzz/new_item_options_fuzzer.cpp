/*
 * Decodes fuzz input as NewItemOptions and compares the result with its source JSON. Simple values
 * go through check_kept, which compares presence and content, while the item and icon are checked
 * for presence alone and the items list for its length.
 */
#include "commands/menu/menu_records.h"
#include "decoder_target.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

template <typename T>
void check_kept(const Json& json, const char* key, const std::optional<T>& value) {
  auto it = json.find(key);
  bool given = it != json.end() && !it->is_null();
  // An explicit false is still a given value: {"enabled": false} must produce an optional that
  // holds false, not an empty one.
  check(given == value.has_value() && (!given || *it == *value), "given options are kept as sent", key);
}

}  // namespace

// Every option is optional: present ones are kept as sent, absent and null ones stay unset.
// The accelerator stays text, so its grammar never fails the decoding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_decoder<NewItemOptions>(
      data, size,
      [](const Json& json, const NewItemOptions& options) {
        check(json.is_object(), "options are an object");
        check_kept(json, "id", options.id);
        check_kept(json, "text", options.text);
        check_kept(json, "enabled", options.enabled);
        check_kept(json, "checked", options.checked);
        check_kept(json, "accelerator", options.accelerator);
        check(json.contains("item") && !json["item"].is_null() ? options.item.has_value() : !options.item,
              "an item is decoded when given");
        check(json.contains("icon") && !json["icon"].is_null() ? options.icon.has_value() : !options.icon,
              "an icon is decoded when given");
        // The JSON list is read only once a list was decoded, since at() throws on a missing key.
        if (options.items) check(json.at("items").size() == options.items->size(), "every entry is kept");
      },
      [](const Json&, const std::string&) {});
}
