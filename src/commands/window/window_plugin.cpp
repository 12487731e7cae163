#include "commands/window/window_plugin.h"

#include <fmt/format.h>

#include "bridge/invocation.h"
#include "commands/window/pixel_conversion.h"
#include "commands/window/target_label.h"
#include "commands/window/window_errors.h"
#include "commands/window/window_records.h"
#include "shell/monitors.h"
#include "shell/theme_watch.h"
#include "shell/window_state.h"
#include "window_scripts_js.h"

namespace veltrane {

namespace {

// One command's work on the main thread, once its arguments are read and its window found.
using Query = std::function<Result<Json>(Window&)>;

Json position_json(const LogicalRect& bounds, Window& window) {
  return to_json(physical_point(bounds.x, bounds.y, window_state::scale_factor(window)));
}

Json size_json(const LogicalRect& bounds, Window& window) {
  return to_json(physical_extent(bounds.width, bounds.height, window_state::scale_factor(window)));
}

// Label first, then the command's own arguments, then the window: the first failure answers.
OnMainThread<Window> on_window(std::function<Result<Query>(const Arguments&)> decode) {
  return {FindOn::Pool, [decode = std::move(decode)](const Invocation& call) -> Result<Aimed<Window>> {
            VELTRANE_TRY(label, target_label(call.args()));
            VELTRANE_TRY(query, decode(call.args()));
            VELTRANE_TRY(window, find_window(call.app(), label, call.weak_window()));
            return Aimed<Window>{std::move(window), std::move(query)};
          }};
}

// The commands whose only argument is `label`.
OnMainThread<Window> on_window(Query query) {
  return on_window([query = std::move(query)](const Arguments&) -> Result<Query> { return query; });
}

OnMainThread<Window> flag(bool (*read)(Window&)) {
  return on_window([read](Window& window) -> Result<Json> { return Json(read(window)); });
}

OnMainThread<Window> always(bool value) {
  return on_window([value](Window&) -> Result<Json> { return Json(value); });
}

Result<Query> monitor_from_point(const Arguments& args) {
  VELTRANE_TRY(x, args.required<double>("x"));
  VELTRANE_TRY(y, args.required<double>("y"));
  return Query([x = saturating_i32(x), y = saturating_i32(y)](Window&) -> Result<Json> {
    return to_json(monitors::at_point(x, y));
  });
}

Result<Json> all_windows(const Invocation& call) {
  Json labels = Json::array();
  for (const auto& window : call.app().windows())
    if (window->alive()) labels.push_back(window->label());
  return labels;
}

// The portal may take seconds to answer: the watch answers when it does, and no worker waits.
void theme(const Invocation& call, Resolver resolver) {
  auto label = target_label(call.args());
  if (!label) return resolver.reject(label.error());
  auto window = find_window(call.app(), *label, call.weak_window());
  if (!window) return resolver.reject(window.error());
  if (auto fixed = window_state::fixed_theme(**window)) return resolver.resolve(Json(theme_value(*fixed)));
  call.app().theme_watch().read(
      [pending = share(std::move(resolver))](Theme theme) { pending->resolve(Json(theme_value(theme))); });
}

constexpr auto kLabel = optional_argument("label", "string: a window label",
                                          "the calling window (also for null or the empty string)");
constexpr std::string_view kPoint = "object {\"x\", \"y\"}: integers, device pixels";
constexpr std::string_view kExtent = "object {\"width\", \"height\"}: non-negative integers, device pixels";
constexpr std::string_view kMonitorRecord =
    "a monitor record {\"name\": string or null, \"size\": {\"width\", \"height\"}, \"position\": {\"x\", "
    "\"y\"}, \"workArea\": {\"position\", \"size\"}, \"scaleFactor\": number}";

std::string monitor_or_null(std::string_view which) {
  return fmt::format("object: {} of {}, or null", kMonitorRecord, which);
}

}  // namespace

std::string WindowPlugin::page_script() const {
  return std::string(js::drag_region_js);
}

std::vector<std::string> WindowPlugin::error_texts() const {
  return {window_not_found().message, target_gone().message, runtime_error("{}").message};
}

WindowPlugin::WindowPlugin()
    : m_commands{
          {"get_all_windows", {}, "array of strings: the labels of all open windows", AsTask{all_windows}},
          // The portal may take seconds to answer: the watch answers when it does, and no worker waits.
          {"theme", {kLabel}, "string: \"light\" or \"dark\"", AsTaskAnsweringLater{theme}},
          {"monitor_from_point",
           {kLabel, required_argument("x", "number: device pixels", "10"),
            required_argument("y", "number: device pixels", "10")},
           monitor_or_null("the monitor that holds the point"),
           on_window(monitor_from_point)},
          {"scale_factor",
           {kLabel},
           "number: device pixels per logical pixel",
           on_window([](Window& window) -> Result<Json> {
             return Json(static_cast<double>(window_state::scale_factor(window)));
           })},
          {"inner_position",
           {kLabel},
           fmt::format("{}: the top-left corner of the client area on the desktop; under Wayland, which "
                       "tells no client where its window is, the client area inside the frame (0 and "
                       "the height of the title bar the window draws)",
                       kPoint),
           on_window([](Window& window) -> Result<Json> {
             return position_json(window_state::inner_bounds(window), window);
           })},
          {"outer_position",
           {kLabel},
           fmt::format("{}: the top-left corner of the window frame; 0, 0 under Wayland, which tells no "
                       "client where its window is",
                       kPoint),
           on_window([](Window& window) -> Result<Json> {
             return position_json(window_state::outer_bounds(window), window);
           })},
          {"inner_size",
           {kLabel},
           fmt::format("{}: the size of the client area", kExtent),
           on_window([](Window& window) -> Result<Json> {
             return size_json(window_state::inner_bounds(window), window);
           })},
          {"outer_size",
           {kLabel},
           fmt::format("{}: the size including the frame", kExtent),
           on_window([](Window& window) -> Result<Json> {
             return size_json(window_state::outer_bounds(window), window);
           })},
          {"is_fullscreen", {kLabel}, "boolean", flag(window_state::is_fullscreen)},
          {"is_minimized", {kLabel}, "boolean", flag(window_state::is_minimized)},
          {"is_maximized", {kLabel}, "boolean", flag(window_state::is_maximized)},
          {"is_focused", {kLabel}, "boolean", flag(window_state::is_focused)},
          {"is_decorated", {kLabel}, "boolean", flag(window_state::is_decorated)},
          {"is_resizable", {kLabel}, "boolean", flag(window_state::is_resizable)},
          // The toolkit keeps no such states: every window may be maximized and minimized.
          {"is_maximizable", {kLabel}, "boolean: always true", always(true)},
          {"is_minimizable", {kLabel}, "boolean: always true", always(true)},
          {"is_closable",
           {kLabel},
           "boolean: whether the window may be closed",
           flag(window_state::is_closable)},
          {"is_visible", {kLabel}, "boolean", flag(window_state::is_visible)},
          {"is_enabled", {kLabel}, "boolean", flag(window_state::is_enabled)},
          {"is_always_on_top", {kLabel}, "boolean", flag(window_state::is_always_on_top)},
          {"title", {kLabel}, "string: the window title", on_window([](Window& window) -> Result<Json> {
             return Json(window_state::title(window));
           })},
          {"current_monitor",
           {kLabel},
           monitor_or_null("the monitor that holds the window"),
           on_window([](Window& window) -> Result<Json> { return to_json(monitors::current(window)); })},
          {"primary_monitor",
           {kLabel},
           monitor_or_null("the primary monitor"),
           on_window([](Window&) -> Result<Json> { return to_json(monitors::primary()); })},
          {"available_monitors",
           {kLabel},
           fmt::format("array: {} for each monitor, in the display's order", kMonitorRecord),
           on_window([](Window&) -> Result<Json> {
             Json list = Json::array();
             for (const auto& monitor : monitors::available())
               list.push_back(to_json(monitor_record(monitor)));
             return list;
           })},
          {"cursor_position",
           {kLabel},
           "object {\"x\", \"y\"}: reals, device pixels: the pointer on the desktop (0, 0 on Wayland)",
           on_window([](Window& window) -> Result<Json> {
             auto point = window_state::cursor_position();
             if (!point) return runtime_error(point.error().message);
             return real_point_json(*point, window_state::scale_factor(window));
           })},
          {"internal_toggle_maximize",
           {kLabel},
           "null: maximizes a resizable window that is not maximized, else restores it",
           on_window([](Window& window) -> Result<Json> {
             // Maximizable is always true here, so resizable alone decides.
             if (window_state::is_resizable(window)) window_state::toggle_maximize(window);
             return Json(nullptr);
           })},
      } {}

}  // namespace veltrane
