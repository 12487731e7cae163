/*
 * Decodes fuzz input as a MenuItemRecord and holds the result against the JSON it came from, so
 * the shape chosen and the values kept must agree with what was sent. The entry point hands
 * check_record to fuzz_decoder as the success check; the failure callback does nothing.
 */
#include <type_traits>

#include "commands/menu/menu_records.h"
#include "decoder_target.h"

using namespace veltrane;
using namespace veltrane::fuzz;

namespace {

void check_text(const Json& json, const std::string& text) {
  check(json.at("text") == text, "an entry's text is its \"text\"");
}

void check_optional_text(const Json& json, const char* key, const std::optional<std::string>& value) {
  auto it = json.find(key);
  bool given = it != json.end() && !it->is_null();
  // A null counts as absent, so {"id": null} must leave the optional empty. The two flags are
  // compared first, so *value is read only when both sides hold something.
  check(given == value.has_value() && (!given || *it == *value), "optional texts are kept as sent", key);
}

// Each shape holds what its keys said; submenus check their children the same way.
void check_record(const Json& json, const MenuItemRecord& record) {
  std::visit(
      [&](const auto& shape) {
        using Shape = std::decay_t<decltype(shape)>;
        if constexpr (std::is_same_v<Shape, MenuItemRef>) {
          // The array and size tests come first to keep both indexed reads in range.
          check(json.is_array() && json.size() == 2 && json[0] == shape.rid &&
                    json[1] == std::string(to_string(shape.kind)),
                "a reference is the pair [rid, kind]");
        } else {
          check(json.is_object(), "every other shape is an object");
          if constexpr (std::is_same_v<Shape, PredefinedItemRecord>) {
            check(json.contains("item"), "a predefined entry has \"item\"");
            check_optional_text(json, "text", shape.text);
          } else {
            check_text(json, shape.text);
            check_optional_text(json, "id", shape.id);
          }
          if constexpr (std::is_same_v<Shape, CheckItemRecord>)
            check(json.at("checked") == shape.checked, "a check entry keeps \"checked\"");
          if constexpr (std::is_same_v<Shape, SubmenuRecord>) {
            const auto& items = json.at("items");
            check(items.is_array() && items.size() == shape.items.size(), "a submenu keeps every child");
            // Children are paired by position, so a reordered list fails as well; the size check
            // above lets one index serve both lists.
            for (std::size_t i = 0; i < shape.items.size(); ++i) check_record(items[i], shape.items[i]);
          }
          // Only a boolean rules this shape out: {"text": "a", "checked": 1} may still be a plain
          // entry.
          if constexpr (std::is_same_v<Shape, PlainItemRecord>)
            check(!json.contains("checked") || !json["checked"].is_boolean(),
                  "an entry with text and a boolean \"checked\" is a check entry");
        }
      },
      record.shape);
}

}  // namespace

// Failures only need a reader form (checked by fuzz_decoder): which shape's message a broken
// entry gets is the decoder's choice.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_decoder<MenuItemRecord>(data, size, check_record, [](const Json&, const std::string&) {});
}
