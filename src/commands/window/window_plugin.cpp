#include "commands/window/window_plugin.h"

#include <map>

#include "bridge/invocation.h"
#include "commands/window/main_thread_answer.h"
#include "commands/window/pixel_conversion.h"
#include "commands/window/target_label.h"
#include "commands/window/window_records.h"
#include "shell/monitors.h"
#include "shell/task_pool.h"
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

Query flag(bool (*read)(Window&)) {
  return [read](Window& window) -> Result<Json> { return Json(read(window)); };
}

Query always(bool value) {
  return [value](Window&) -> Result<Json> { return Json(value); };
}

// The commands whose only argument is `label`.
const std::map<std::string, Query, std::less<>>& queries() {
  static const auto* table = new std::map<std::string, Query, std::less<>>{
      {"scale_factor",
       [](Window& window) -> Result<Json> {
         return Json(static_cast<double>(window_state::scale_factor(window)));
       }},
      {"inner_position",
       [](Window& window) -> Result<Json> {
         return position_json(window_state::inner_bounds(window), window);
       }},
      {"outer_position",
       [](Window& window) -> Result<Json> {
         return position_json(window_state::outer_bounds(window), window);
       }},
      {"inner_size",
       [](Window& window) -> Result<Json> { return size_json(window_state::inner_bounds(window), window); }},
      {"outer_size",
       [](Window& window) -> Result<Json> { return size_json(window_state::outer_bounds(window), window); }},
      {"is_fullscreen", flag(window_state::is_fullscreen)},
      {"is_minimized", flag(window_state::is_minimized)},
      {"is_maximized", flag(window_state::is_maximized)},
      {"is_focused", flag(window_state::is_focused)},
      {"is_decorated", flag(window_state::is_decorated)},
      {"is_resizable", flag(window_state::is_resizable)},
      // The toolkit keeps no such states: every window may be maximized and minimized.
      {"is_maximizable", always(true)},
      {"is_minimizable", always(true)},
      {"is_closable", flag(window_state::is_closable)},
      {"is_visible", flag(window_state::is_visible)},
      {"is_enabled", flag(window_state::is_enabled)},
      {"is_always_on_top", flag(window_state::is_always_on_top)},
      {"title", [](Window& window) -> Result<Json> { return Json(window_state::title(window)); }},
      {"current_monitor", [](Window& window) -> Result<Json> { return to_json(monitors::current(window)); }},
      {"primary_monitor", [](Window&) -> Result<Json> { return to_json(monitors::primary()); }},
      {"available_monitors",
       [](Window&) -> Result<Json> {
         Json list = Json::array();
         for (const auto& monitor : monitors::available()) list.push_back(to_json(monitor_record(monitor)));
         return list;
       }},
      {"cursor_position",
       [](Window& window) -> Result<Json> {
         auto point = window_state::cursor_position();
         if (!point) return runtime_error(point.error().message);
         return real_point_json(*point, window_state::scale_factor(window));
       }},
      {"internal_toggle_maximize",
       [](Window& window) -> Result<Json> {
         // Maximizable is always true here, so resizable alone decides.
         if (window_state::is_resizable(window)) window_state::toggle_maximize(window);
         return Json(nullptr);
       }},
  };
  return *table;
}

Result<Query> monitor_from_point(const Arguments& args) {
  auto x = args.required<double>("x");
  if (!x) return x.take_error();
  auto y = args.required<double>("y");
  if (!y) return y.take_error();
  return Query([x = saturating_i32(*x), y = saturating_i32(*y)](Window&) -> Result<Json> {
    return to_json(monitors::at_point(x, y));
  });
}

// Label first, then the command's own arguments, then the window: the first failure answers.
struct Target {
  std::shared_ptr<Window> window;
  Query query;
};

Result<Target> prepare(const Application& app, const Arguments& args, const std::weak_ptr<Window>& caller,
                       const Query& fixed) {
  auto label = target_label(args);
  if (!label) return label.take_error();
  Query query = fixed;
  if (!query) {
    auto decoded = monitor_from_point(args);
    if (!decoded) return decoded.take_error();
    query = std::move(decoded).value();
  }
  auto window = find_window(app, *label, caller);
  if (!window) return window.take_error();
  return Target{std::move(window).value(), std::move(query)};
}

void all_windows(const Application& app, Resolver resolver) {
  Json labels = Json::array();
  for (const auto& window : app.windows())
    if (window->alive()) labels.push_back(window->label());
  resolver.resolve(labels);
}

// The portal may take seconds to answer: the watch answers when it does, and no worker waits.
void theme(const Application& app, const Arguments& args, const std::weak_ptr<Window>& caller,
           Resolver resolver) {
  auto label = target_label(args);
  if (!label) return resolver.reject(label.error());
  auto window = find_window(app, *label, caller);
  if (!window) return resolver.reject(window.error());
  if (auto fixed = window_state::fixed_theme(**window)) return resolver.resolve(Json(theme_value(*fixed)));
  auto pending = std::make_shared<Resolver>(std::move(resolver));
  app.theme_watch().read([pending](Theme theme) { pending->resolve(Json(theme_value(theme))); });
}

}  // namespace

std::string WindowPlugin::page_script() const {
  return std::string(js::drag_region_js);
}

bool WindowPlugin::handle(Invocation& invocation) {
  const std::string& command = invocation.command();
  enum class Kind { AllWindows, Theme, OnMainThread };
  Kind kind = Kind::OnMainThread;
  Query fixed;  // empty for monitor_from_point, whose query carries its point
  if (command == "get_all_windows") {
    kind = Kind::AllWindows;
  } else if (command == "theme") {
    kind = Kind::Theme;
  } else if (command != "monitor_from_point") {
    auto it = queries().find(command);
    if (it == queries().end()) return false;
    fixed = it->second;
  }

  const Application& app = invocation.app();
  std::weak_ptr<Window> caller = invocation.window();
  // Copyable for the worker queue; the resolver still answers exactly once.
  auto resolver = std::make_shared<Resolver>(invocation.take_resolver());
  task_pool::spawn([&app, kind, args = invocation.args(), caller, fixed, resolver] {
    switch (kind) {
      case Kind::AllWindows:
        return all_windows(app, std::move(*resolver));
      case Kind::Theme:
        return theme(app, args, caller, std::move(*resolver));
      case Kind::OnMainThread: {
        auto target = prepare(app, args, caller, fixed);
        if (!target) return resolver->reject(target.error());
        return answer_on_main_thread<Window>(target->window, std::move(*resolver), std::move(target->query));
      }
    }
  });
  return true;
}

}  // namespace veltrane
