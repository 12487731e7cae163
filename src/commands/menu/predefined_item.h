#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/image/image.h"
#include "support/decode.h"

namespace veltrane {

// The entries whose text and action come from the shell, in the page's exact spelling.
// `About` is written as {"About": null | AboutRecord}; every other one as its bare name.
// clang-format off
#define VELTRANE_PREDEFINED_ITEMS(X)                                                  \
  X(Separator) X(Copy) X(Cut) X(Paste) X(PasteAndMatchStyle) X(SelectAll)             \
  X(Undo) X(Redo) X(Delete) X(Minimize) X(Maximize) X(Zoom)                           \
  X(ZoomIn) X(ZoomOut) X(ActualSize) X(Fullscreen) X(Hide) X(HideOthers)              \
  X(ShowAll) X(CloseWindow) X(Quit) X(Services) X(BringAllToFront) X(EmojiAndSymbols) \
  X(StartDictation) X(StartSpeaking) X(StopSpeaking) X(SectionHeader) X(About)
// clang-format on

enum class PredefinedItem {
#define VELTRANE_ENUMERATOR(name) name,
  VELTRANE_PREDEFINED_ITEMS(VELTRANE_ENUMERATOR)
#undef VELTRANE_ENUMERATOR
};

std::string_view to_string(PredefinedItem item);

// What the about dialog shows; every key is optional.
struct AboutRecord {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> short_version;
  std::optional<std::string> comments;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> website;
  std::optional<std::string> website_label;
  std::optional<std::string> credits;
  std::optional<std::vector<std::string>> authors;
  std::optional<ImageArgument> icon;
};

struct PredefinedValue {
  PredefinedItem item = PredefinedItem::Separator;
  std::optional<AboutRecord> about;  // only for `About`, and absent when the page sent null
};

template <>
struct Decoder<AboutRecord> {
  static Result<AboutRecord> decode(const Json& value);
};

template <>
struct Decoder<PredefinedValue> {
  static Result<PredefinedValue> decode(const Json& value);
};

}  // namespace veltrane
