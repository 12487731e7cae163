// Declarations a command is written with, one case compiled at a time: the sound one must
// compile, each mistake must not.
#include <optional>
#include <string>
#include <vector>

#include "bridge/channel_ref.h"
#include "bridge/declared_command.h"
#include "support/resource_store.h"

namespace veltrane {

// The last argument is itself JSON text, so a string value carries its own quotes inside the raw
// literal.
constexpr auto kRid = required_argument<ResourceId>("rid", "number: a resource id", R"("$Menu")");
constexpr auto kText = required_argument<std::string>("text", "string", R"("Renamed")");
// For an optional argument the last text tells what absence means instead of giving a value, and
// the handler receives a std::optional.
constexpr auto kHint = optional_argument<std::string>("hint", "string", "no hint");

#if defined(PROBE_SOUND)
constexpr auto kItems = required_argument<std::vector<std::string>>("items", "array of strings", R"(["a"])");
// A record type takes no type words here; they come from the type itself.
constexpr auto kHandler = required_argument<ChannelRef>("handler", R"("$channel")");
Command probe() {
  // The handler's parameters after the Invocation repeat the declared arguments one for one, in
  // the same order and with the decoded types.
  return command("set_text", arguments(kRid, kText, kHint, kItems, kHandler), "null", at_once,
                 [](const Invocation&, ResourceId, std::string, std::optional<std::string>,
                    std::vector<std::string>, ChannelRef) -> Result<Json> { return Json(nullptr); });
}
#elif defined(PROBE_TYPE_TEXT_OF_ANOTHER_KIND)
// An array declared as a string.
constexpr auto kEntries = required_argument<std::vector<std::string>>("entries", "string", R"(["a"])");
#elif defined(PROBE_ID_DECLARED_AS_TEXT)
// The kind before the colon must fit the type: kRid declares the same type as "number", so
// "string" is the mistake.
constexpr auto kImage = required_argument<ResourceId>("rid", "string: an image", R"("$image")");
#elif defined(PROBE_RECORD_WORDS_RESTATED)
// A record's type text is written once, next to its reader.
constexpr auto kHandler = required_argument<ChannelRef>("handler", "string: a channel", R"("$channel")");
#elif defined(PROBE_HANDLER_OUT_OF_ORDER)
// Both types are the declared ones, but swapped, so only the order is wrong.
Command probe() {
  return command("set_text", arguments(kRid, kText), "null", at_once,
                 [](const Invocation&, std::string, ResourceId) -> Result<Json> { return Json(nullptr); });
}
#elif defined(PROBE_HANDLER_OF_ANOTHER_TYPE)
// An optional argument taken as if it were required.
Command probe() {
  return command("set_text", arguments(kRid, kHint), "null", at_once,
                 [](const Invocation&, ResourceId, std::string) -> Result<Json> { return Json(nullptr); });
}
#elif defined(PROBE_HANDLER_MISSING_AN_ARGUMENT)
// Two arguments are declared and the handler takes one; a declared value may not be dropped
// silently.
Command probe() {
  return command("set_text", arguments(kRid, kText), "null", at_once,
                 [](const Invocation&, ResourceId) -> Result<Json> { return Json(nullptr); });
}
#elif defined(PROBE_HANDLER_READS_THE_CALL_BY_NAME)
Command probe() {
  // The handler asks for "text" by name while only kRid is declared, so a listing built from the
  // declaration would not show it.
  return command("set_text", arguments(kRid), "null", at_once, [](const Invocation& call, ResourceId) -> Result<Json> {
    const std::string_view names[] = {"text"};
    return call.read_arguments(names, [](const Arguments& args) { return args.required<Json>("text"); });
  });
}
#elif defined(PROBE_HANDLER_DECODES_AN_UNDECLARED_ARGUMENT)
Command probe() {
  return command("set_text", arguments(kRid), "null", at_once,
                 [](const Invocation& call, ResourceId) -> Result<Json> {
                   // This reaches the same undeclared argument through a second declaration inside
                   // the handler, which must be refused just as reading by name is.
                   VELTRANE_TRY(values, arguments(kText).decode(call));
                   return Json(std::get<0>(values));
                 });
}
#else
#error "no probe case given"
#endif

}  // namespace veltrane
