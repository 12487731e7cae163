/*
 * Answers three queries about web views: the list of them, and the position or size of one. The
 * constructor pairs each command with the function that does its work and the way it runs. The
 * list is built straight from the application, while a bounds query first finds its web view and
 * then hands back a closure that reads the rectangle.
 */
#include "commands/webview/webview_plugin.h"

#include "bridge/declared_command.h"
#include "commands/window/target_label.h"
#include "commands/window/window_errors.h"
#include "commands/window/window_records.h"
#include "shell/webview_bounds.h"
#include "shell/window_state.h"

namespace veltrane {

namespace {

// Picks the half of the rectangle to report, so both bounds commands share one read.
enum class Bounds { Position, Size };

// A web view whose window is already gone is left out; with none left the answer is an empty
// array, not null.
Result<Json> all_webviews(const Invocation& call) {
  Json records = Json::array();
  for (const auto& webview : call.app().webviews())
    if (auto window = webview->window())
      records.push_back(webview_record_json(window->label(), webview->label()));
  return records;
}

// The window is looked up again here because it may have closed since the web view was found, and
// the scale comes from it. At scale 1.5 an x of 10.5 gives 15.75, answered as 16.
Result<Json> read_bounds(Webview& webview, Bounds part) {
  auto window = webview.window();
  if (!window || !window->alive()) return target_gone();
  auto bounds = webview_bounds(webview);
  if (!bounds) return runtime_error(bounds.error().message);
  double scale = window_state::scale_factor(*window);
  if (part == Bounds::Position) return to_json(physical_point(bounds->x, bounds->y, scale));
  return to_json(physical_extent(bounds->width, bounds->height, scale));
}

// The web view the label names is found on the pool; the bounds are read on the main thread.
auto bounds(Bounds part) {
  // The label goes through target_label first, so an empty string reaches find_webview as the
  // caller's own web view.
  return [part](const Invocation& call, std::optional<std::string> label) -> Result<Aimed<Webview>> {
    VELTRANE_TRY(webview, find_webview(call.app(), target_label(label), call.weak_webview()));
    return Aimed<Webview>{std::move(webview), [part](Webview& target) { return read_bounds(target, part); }};
  };
}

constexpr auto on_webview = on_main_thread<Webview>(FindOn::Pool);

}  // namespace

std::vector<std::string> WebviewPlugin::error_texts() const {
  // The "{}" marks where the varying message goes.
  return {webview_not_found().message, target_gone().message, runtime_error("{}").message};
}

WebviewPlugin::WebviewPlugin()
    : m_commands{
          command("get_all_webviews", arguments(),
                  "array of objects {\"window_label\", \"label\"}: the label of each web view's window, then "
                  "its own",
                  as_task, all_webviews),
          command("webview_position", arguments(kWebviewLabel),
                  "object {\"x\", \"y\"}: integers, device pixels: the web view's position inside its window",
                  on_webview, bounds(Bounds::Position)),
          command("webview_size", arguments(kWebviewLabel),
                  "object {\"width\", \"height\"}: non-negative integers, device pixels: the web view's size",
                  on_webview, bounds(Bounds::Size)),
      } {}

}  // namespace veltrane
