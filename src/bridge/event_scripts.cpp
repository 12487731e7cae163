#include "bridge/event_scripts.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "bridge/value_script.h"
#include "event_scripts_js.h"

namespace veltrane {

// Every value enters the scripts as a JSON literal in the argument list of a fixed function.

std::string listen_script(std::string_view event, EventId id, const DeliveryTarget& target,
                          CallbackId handler) {
  const Json listener = {{"target", target.to_json()}, {"handlerId", handler}};
  return fmt::format("{}({},{},{});", js::event_listen_js, Json(event).dump(), id, listener.dump());
}

Result<std::string> event_envelope_script(std::string_view event, const Json& payload) {
  // Written piece by piece, so the payload is not copied into an envelope value first.
  std::string text = R"({"event":)";
  try {
    text += Json(event).dump();
    text += R"(,"payload":)";
    text += payload.dump();
  } catch (const Json::type_error& error) {
    return fail(error.what());
  }
  text += '}';
  // The writer puts every member name down as it is, so without that literal the text has no
  // "__proto__" member, and a small text is then its own value script.
  if (text.size() <= kValueScriptParseThreshold && text.find(R"("__proto__")") == std::string::npos)
    return text;
  return value_script(text);
}

namespace {

// One statement rather than a function expression: the page would compile a fresh function for
// every emission, which costs more than a delivery to one listener.
constexpr std::string_view kDeliveryCallOpen =
    "if(typeof window.__internal_unstable_listeners_function_id__==='function')"
    "window.__internal_unstable_listeners_function_id__(";
constexpr std::string_view kDeliveryCallClose = ");";

struct IdRun {
  EventId first;
  std::uint64_t count;
};

std::vector<IdRun> runs_of(std::span<const EventId> ids) {
  std::vector<IdRun> runs;
  for (EventId id : ids) {
    if (!runs.empty() && runs.back().first + runs.back().count == id)
      ++runs.back().count;
    else
      runs.push_back({id, 1});
  }
  return runs;
}

// The ids as the delivery function takes them: their list, or {"runs": [first, count, ...]} when
// that is shorter, as it is for listeners registered one after the other.
void append_ids(std::string& script, std::span<const EventId> ids) {
  auto out = std::back_inserter(script);
  const auto runs = runs_of(ids);
  if (2 * runs.size() < ids.size()) {
    script += R"({"runs":[)";
    for (std::size_t i = 0; i < runs.size(); ++i)
      fmt::format_to(out, "{}{},{}", i == 0 ? "" : ",", runs[i].first, runs[i].count);
    script += "]}";
    return;
  }
  script += '[';
  for (std::size_t i = 0; i < ids.size(); ++i) fmt::format_to(out, "{}{}", i == 0 ? "" : ",", ids[i]);
  script += ']';
}

}  // namespace

std::string emit_script(std::string_view envelope_script, std::span<const EventId> ids) {
  std::string script;
  script.reserve(kDeliveryCallOpen.size() + envelope_script.size() + 16 + kDeliveryCallClose.size());
  script += kDeliveryCallOpen;
  script += envelope_script;
  script += ',';
  append_ids(script, ids);
  script += kDeliveryCallClose;
  return script;
}

}  // namespace veltrane
