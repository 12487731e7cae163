/*
 * Handles the web view queries by command name, moving the work to the task pool. The list is
 * answered from the pool; a bounds query resolves its label there, then passes the web view and
 * resolver to answer_on_main_thread. The resolver travels by move along that path, so one branch
 * ends up answering.
 */
#include "commands/window/webview_plugin.h"

#include "bridge/invocation.h"
#include "commands/window/main_thread_answer.h"
#include "commands/window/target_label.h"
#include "commands/window/window_records.h"
#include "shell/task_pool.h"
#include "shell/webview_bounds.h"
#include "shell/window_state.h"

namespace veltrane {

namespace {

enum class Bounds { Position, Size };

void all_webviews(const Application& app, Resolver resolver) {
  Json records = Json::array();
  for (const auto& webview : app.webviews())
    if (auto window = webview->window())
      records.push_back(webview_record_json(window->label(), webview->label()));
  // The replace handler writes invalid UTF-8 in a label as the replacement character; the default
  // handler would throw.
  resolver.resolve_json_text(records.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Result<Json> read_bounds(Webview& webview, Bounds part) {
  auto window = webview.window();
  // answer_on_main_thread has checked the web view only, so its window needs its own check.
  if (!window || !window->alive()) return target_gone();
  auto bounds = webview_bounds(webview);
  if (!bounds) return runtime_error(bounds.error().message);
  double scale = window_state::scale_factor(*window);
  if (part == Bounds::Position) return to_json(physical_point(bounds->x, bounds->y, scale));
  return to_json(physical_extent(bounds->width, bounds->height, scale));
}

void bounds(const Application& app, const Arguments& args, const std::weak_ptr<Webview>& caller, Bounds part,
            Resolver resolver) {
  // Two layers: the outer result fails on a bad argument, the inner optional is empty when the
  // caller's own web view is meant.
  auto label = target_label(args);
  if (!label) return resolver.reject(label.error());
  auto webview = find_webview(app, *label, caller);
  if (!webview) return resolver.reject(webview.error());
  // The resolver is moved away here, so both rejections must come before this call.
  answer_on_main_thread<Webview>(*webview, std::move(resolver),
                                 [part](Webview& target) { return read_bounds(target, part); });
}

}  // namespace

bool WebviewPlugin::handle(Invocation& invocation) {
  const std::string& command = invocation.command();
  bool list = command == "get_all_webviews";
  // Unknown names return before the resolver is taken, leaving the invocation intact for its
  // caller.
  if (!list && command != "webview_position" && command != "webview_size") return false;
  // For the list command this is Position and goes unused.
  Bounds part = command == "webview_size" ? Bounds::Size : Bounds::Position;

  const Application& app = invocation.app();
  std::weak_ptr<Webview> caller = invocation.webview();
  // Copyable for the worker queue; the resolver still answers exactly once.
  auto resolver = std::make_shared<Resolver>(invocation.take_resolver());
  // The application is captured by reference and must outlive the task; the arguments are copied.
  task_pool::spawn([&app, list, part, args = invocation.args(), caller, resolver] {
    if (list) return all_webviews(app, std::move(*resolver));
    bounds(app, args, caller, part, std::move(*resolver));
  });
  return true;
}

}  // namespace veltrane
