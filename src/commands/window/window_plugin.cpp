/*
 * Declares the window commands and the functions behind them. Most take just a label:
 * labelled_command wraps a Query so that the window is found on the pool and the Query then runs
 * on the main thread. Three differ: the window list is a plain task, theme may answer after its
 * task has ended, and monitor_from_point carries coordinates too. Rectangles come from
 * window_state in logical pixels and are scaled on the way to JSON.
 */
#include "commands/window/window_plugin.h"

#include <fmt/format.h>

#include "bridge/declared_command.h"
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

// Uses the scale of the window itself: a corner at 10, 30 with scale 2 is answered as 20, 60.
Json position_json(const LogicalRect& bounds, Window& window) {
  return to_json(physical_point(bounds.x, bounds.y, window_state::scale_factor(window)));
}

// Takes the same rectangle as position_json, so one call to inner_bounds or outer_bounds can serve
// either half.
Json size_json(const LogicalRect& bounds, Window& window) {
  return to_json(physical_extent(bounds.width, bounds.height, window_state::scale_factor(window)));
}

// The arguments are read on the pool, label first, then the window is found there; the query
// runs on the main thread. The first failure answers.
constexpr auto on_window = on_main_thread<Window>(FindOn::Pool);

// Joins the found window with the work to do on it. When the lookup fails, its error is returned
// and the query never runs.
Result<Aimed<Window>> aimed_at(const Invocation& call, const std::optional<std::string>& label, Query query) {
  VELTRANE_TRY(window, find_window(call.app(), target_label(label), call.weak_window()));
  return Aimed<Window>{std::move(window), std::move(query)};
}

// The finding of a command whose only argument is `label`.
auto labelled(Query query) {
  // The closure lives in the command table and serves many calls, so each call copies the query
  // and leaves the stored one in place.
  return [query = std::move(query)](const Invocation& call, std::optional<std::string> label) {
    return aimed_at(call, label, query);
  };
}

// A command whose only argument is `label`.
Command labelled_command(std::string_view name, std::string answer, Query query) {
  // Keeps the declared argument and the label parameter of labelled's closure in step; a command
  // with more arguments has to be declared through command directly, as monitor_from_point is.
  return command(name, arguments(kWindowLabel), std::move(answer), on_window, labelled(std::move(query)));
}

// Adapts a plain bool getter to a Query. The getter cannot report failure, so such a command fails
// only when its window is missing or gone.
Query flag(bool (*read)(Window&)) {
  return [read](Window& window) -> Result<Json> { return Json(read(window)); };
}

// The window is ignored but still has to be found, so an unknown label answers an error and not
// the constant.
Query always(bool value) {
  return [value](Window&) -> Result<Json> { return Json(value); };
}

// The window plays no part in the lookup of the monitor, yet the label must still name an open
// one.
Result<Aimed<Window>> monitor_from_point(const Invocation& call, std::optional<std::string> label, double x,
                                         double y) {
  // The coordinates are captured by value because the query runs after this function has returned.
  // They lose their fraction first: 10.9 becomes 10, and 1e12 becomes 2147483647.
  return aimed_at(call, label, [x = saturating_i32(x), y = saturating_i32(y)](Window&) -> Result<Json> {
    // A point that yields no monitor is answered as null, not as an error.
    return to_json(monitors::at_point(x, y));
  });
}

Result<Json> all_windows(const Invocation& call) {
  // An explicit array, so that no windows gives [] where a default Json would be null.
  Json labels = Json::array();
  for (const auto& window : call.app().windows())
    if (window->alive()) labels.push_back(window->label());
  return labels;
}

// The portal may take seconds to answer: the watch answers when it does, and no worker waits.
void theme(const Invocation& call, Resolver resolver, std::optional<std::string> label) {
  // This command uses the resolver directly instead of returning a result, so every path below has
  // to answer through it.
  auto window = find_window(call.app(), target_label(label), call.weak_window());
  if (!window) return resolver.reject(window.error());
  // A theme fixed for the window wins and is answered at once, without asking the watch.
  if (auto fixed = window_state::fixed_theme(**window)) return resolver.resolve(Json(theme_value(*fixed)));
  // The resolver moves into the callback, which keeps it until the theme arrives; nothing after
  // this line may use it.
  call.app().theme_watch().read(
      [pending = share(std::move(resolver))](Theme theme) { pending->resolve(Json(theme_value(theme))); });
}

// These descriptions hold literal braces. Give them to fmt::format as arguments, never as the
// format string, where the braces would be read as fields.
constexpr std::string_view kPoint = "object {\"x\", \"y\"}: integers, device pixels";
constexpr std::string_view kExtent = "object {\"width\", \"height\"}: non-negative integers, device pixels";
constexpr std::string_view kMonitorRecord =
    "a monitor record {\"name\": string or null, \"size\": {\"width\", \"height\"}, \"position\": {\"x\", "
    "\"y\"}, \"workArea\": {\"position\", \"size\"}, \"scaleFactor\": number}";

// For "the primary monitor" this gives "object: a monitor record {...} of the primary monitor, or
// null".
std::string monitor_or_null(std::string_view which) {
  return fmt::format("object: {} of {}, or null", kMonitorRecord, which);
}

}  // namespace

std::string WindowPlugin::page_script() const {
  return std::string(js::drag_region_js);
}

std::vector<std::string> WindowPlugin::error_texts() const {
  // "webview not found" is absent because the commands here look up windows only.
  return {window_not_found().message, target_gone().message, runtime_error("{}").message};
}

WindowPlugin::WindowPlugin()
    : m_commands{
          command("get_all_windows", arguments(), "array of strings: the labels of all open windows", as_task,
                  all_windows),
          // The portal may take seconds to answer: the watch answers when it does, and no worker waits.
          command("theme", arguments(kWindowLabel), "string: \"light\" or \"dark\"", as_task_answering_later,
                  theme),
          command("monitor_from_point",
                  arguments(kWindowLabel, required_argument<double>("x", "number: device pixels", "10"),
                            required_argument<double>("y", "number: device pixels", "10")),
                  monitor_or_null("the monitor that holds the point"), on_window, monitor_from_point),
          labelled_command("scale_factor", "number: device pixels per logical pixel",
                           [](Window& window) -> Result<Json> {
                             // The cast makes the answer a floating-point JSON number whatever
                             // type scale_factor returns.
                             return Json(static_cast<double>(window_state::scale_factor(window)));
                           }),
          labelled_command(
              "inner_position",
              fmt::format("{}: the top-left corner of the client area on the desktop; under Wayland, which "
                          "tells no client where its window is, the client area inside the frame (0 and "
                          "the height of the title bar the window draws)",
                          kPoint),
              [](Window& window) -> Result<Json> {
                return position_json(window_state::inner_bounds(window), window);
              }),
          labelled_command(
              "outer_position",
              fmt::format("{}: the top-left corner of the window frame; 0, 0 under Wayland, which tells no "
                          "client where its window is",
                          kPoint),
              [](Window& window) -> Result<Json> {
                return position_json(window_state::outer_bounds(window), window);
              }),
          labelled_command("inner_size", fmt::format("{}: the size of the client area", kExtent),
                           [](Window& window) -> Result<Json> {
                             // The position in this rectangle is dropped; inner_position reads the
                             // same one and drops the size.
                             return size_json(window_state::inner_bounds(window), window);
                           }),
          labelled_command("outer_size", fmt::format("{}: the size including the frame", kExtent),
                           [](Window& window) -> Result<Json> {
                             return size_json(window_state::outer_bounds(window), window);
                           }),
          labelled_command("is_fullscreen", "boolean", flag(window_state::is_fullscreen)),
          labelled_command("is_minimized", "boolean", flag(window_state::is_minimized)),
          labelled_command("is_maximized", "boolean", flag(window_state::is_maximized)),
          labelled_command("is_focused", "boolean", flag(window_state::is_focused)),
          labelled_command("is_decorated", "boolean", flag(window_state::is_decorated)),
          labelled_command("is_resizable", "boolean", flag(window_state::is_resizable)),
          // The toolkit keeps no such states: every window may be maximized and minimized.
          labelled_command("is_maximizable", "boolean: always true", always(true)),
          labelled_command("is_minimizable", "boolean: always true", always(true)),
          labelled_command("is_closable", "boolean: whether the window may be closed",
                           flag(window_state::is_closable)),
          labelled_command("is_visible", "boolean", flag(window_state::is_visible)),
          labelled_command("is_enabled", "boolean", flag(window_state::is_enabled)),
          labelled_command("is_always_on_top", "boolean", flag(window_state::is_always_on_top)),
          labelled_command("title", "string: the window title",
                           [](Window& window) -> Result<Json> { return Json(window_state::title(window)); }),
          labelled_command("current_monitor", monitor_or_null("the monitor that holds the window"),
                           [](Window& window) -> Result<Json> { return to_json(monitors::current(window)); }),
          labelled_command("primary_monitor", monitor_or_null("the primary monitor"),
                           [](Window&) -> Result<Json> { return to_json(monitors::primary()); }),
          labelled_command("available_monitors",
                           fmt::format("array: {} for each monitor, in the display's order", kMonitorRecord),
                           [](Window&) -> Result<Json> {
                             Json list = Json::array();
                             // Each monitor is converted with its own scale factor, so entries of
                             // a mixed setup do not share one scale. No monitors gives an empty
                             // array.
                             for (const auto& monitor : monitors::available())
                               list.push_back(to_json(monitor_record(monitor)));
                             return list;
                           }),
          labelled_command(
              "cursor_position",
              "object {\"x\", \"y\"}: reals, device pixels: the pointer on the desktop (0, 0 on Wayland)",
              [](Window& window) -> Result<Json> {
                // The pointer is read for the whole desktop, not relative to the window, which
                // serves only to supply the scale.
                auto point = window_state::cursor_position();
                if (!point) return runtime_error(point.error().message);
                // Left unrounded: 10.25 at scale 1.5 is answered as 15.375.
                return real_point_json(*point, window_state::scale_factor(window));
              }),
          labelled_command("internal_toggle_maximize",
                           "null: maximizes a resizable window that is not maximized, else restores it",
                           [](Window& window) -> Result<Json> {
                             // Maximizable is always true here, so resizable alone decides.
                             if (window_state::is_resizable(window)) window_state::toggle_maximize(window);
                             // The answer is null whether or not anything was toggled, so a page
                             // cannot tell from it that the window has a fixed size.
                             return Json(nullptr);
                           }),
      } {}

}  // namespace veltrane
