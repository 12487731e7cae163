/*
 * Builds a GtkWindow from a definition, fills it with a box holding one web view, and turns the
 * toolkit's signals into shell events for the application's hooks. The signal handlers share a
 * weak reference to the Window and do nothing once it or the Application is gone. The last
 * reported geometry hangs on the widget, so repeated configure events raise no repeated reports.
 * On destruction, on_destroy marks everything dead, tells the hooks, empties the resource tables
 * and takes the window off the application's list, in that order.
 */
#include "shell/window_factory.h"

#include <cmath>
#include <optional>

#include "shell/application.h"
#include "shell/desktop_identity.h"
#include "shell/drag_drop.h"
#include "shell/main_thread.h"
#include "shell/toolkit_objects.h"
#include "shell/unresponsive_page.h"
#include "shell/wayland_app_id.h"
#include "shell/window_fit.h"
#include "shell/window_placement.h"

namespace veltrane {

namespace {

// The reference is weak so that the native widget's signal data does not keep the Window alive.
struct WindowHandle {
  std::weak_ptr<Window> window;
};

std::shared_ptr<Window> lock(gpointer data) {
  return static_cast<WindowHandle*>(data)->window.lock();
}

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

// Multiplies the logical size by the scale: 800 by 600 at scale 2 gives 1600 by 1200. A negative
// product becomes 0 first, since the cast to unsigned would wrap it to a huge number.
PhysicalSize physical_size(GtkWidget* widget, int scale) {
  int width, height;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  return {static_cast<std::uint32_t>(std::max(0, width * scale)),
          static_cast<std::uint32_t>(std::max(0, height * scale))};
}

Json size_json(const PhysicalSize& size) {
  return Json{{"width", size.width}, {"height", size.height}};
}

// TRUE stops GTK from destroying the window, FALSE lets it go on. The hook's answer is taken
// before CloseRequested goes out, so nothing a listener does on that event changes the outcome of
// this close. The event is sent in both cases.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto window = lock(data);
  Application* app = Application::current();
  if (!window || !app) return FALSE;
  bool keep = app->hooks().keeps_window_open(*window);
  app->hooks().on_shell_event(ShellEvent::CloseRequested, *window, nullptr, nullptr);
  return keep ? TRUE : FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto window = lock(data);
  Application* app = Application::current();
  if (!window || !app) return;
  auto& impl = window->impl();
  // GTK may emit "destroy" more than once for a widget; the exchange lets the teardown run only
  // the first time.
  if (!impl.alive.exchange(false)) return;
  app->hooks().on_shell_event(ShellEvent::Destroyed, *window, nullptr, nullptr);
  // The web views are dead before the hooks drop what is kept for them, so that a worker that
  // checks for its web view after storing something sees that it is gone.
  for (auto& webview : window->webviews()) webview->impl().alive = false;
  app->hooks().on_window_destroyed(*window);
  // The tables are emptied after the flags went false: what was stored earlier is dropped here,
  // and a worker that stores something later finds its web view dead.
  for (auto& webview : window->webviews()) webview->resources().clear();
  impl.resources.clear();
  // From here on request_close() and destroy() do nothing, and window_scale() answers 1.
  impl.window = nullptr;
  impl.box = nullptr;
  // This comes last because it may drop the application's reference; the local shared pointer
  // keeps `impl` valid until the handler returns.
  app->forget_window(impl.label);
}

constexpr char kGeometryKey[] = "veltrane-geometry";

// What the last resize and move reported: the size in physical pixels, which a scale change can
// alter without a new logical size, and the logical position.
struct Geometry {
  // INT32_MIN means no position was reported yet, so the first configure event counts as a move
  // even at 0, 0. The empty optional does the same for the size.
  int x = INT32_MIN, y = INT32_MIN;
  std::optional<PhysicalSize> size;
};

// Called for both configure events and scale changes. With the logical size still 800 by 600,
// going from scale 1 to 2 is reported as 1600 by 1200. The caller must have checked that the
// Application exists.
void report_resize(Window& window, GtkWidget* widget, int scale) {
  auto* last = attached<Geometry>(widget, kGeometryKey);
  auto size = physical_size(widget, scale);
  if (last->size == size) return;
  // Stored before the hook runs, so a nested call with the same size reports nothing.
  last->size = size;
  Application::current()->hooks().on_shell_event(ShellEvent::Resized, window, nullptr, size_json(size));
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto window = lock(data);
  Application* app = Application::current();
  if (!window || !app) return FALSE;
  auto* last = attached<Geometry>(widget, kGeometryKey);
  int scale = window_scale(window->impl());
  int x, y;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  report_resize(*window, widget, scale);
  // Positions are compared in logical pixels but sent in physical ones, so a scale change alone
  // raises no Moved event.
  if (x != last->x || y != last->y) {
    last->x = x;
    last->y = y;
    app->hooks().on_shell_event(ShellEvent::Moved, *window, nullptr,
                                Json{{"x", x * scale}, {"y", y * scale}});
  }
  // FALSE lets GTK's own configure handling run as well.
  return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  if (auto window = lock(data); window && Application::current())
    Application::current()->hooks().on_shell_event(ShellEvent::Focused, *window, nullptr, nullptr);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  if (auto window = lock(data); window && Application::current())
    Application::current()->hooks().on_shell_event(ShellEvent::Blurred, *window, nullptr, nullptr);
  return FALSE;
}

// ScaleChanged goes out first and already carries the new size; Resized follows unless that
// physical size was the last one reported.
void on_scale(GObject* widget, GParamSpec*, gpointer data) {
  auto window = lock(data);
  if (!window || !Application::current()) return;
  int scale = window_scale(window->impl());
  Application::current()->hooks().on_shell_event(
      ShellEvent::ScaleChanged, *window, nullptr,
      Json{{"scaleFactor", static_cast<double>(scale)},
           {"size", size_json(physical_size(GTK_WIDGET(widget), scale))}});
  report_resize(*window, GTK_WIDGET(widget), scale);
}

// Chooses a monitor, fits the size to it and positions the window. When centring is on, x and y
// only select the monitor and are not used as the position.
void place(GtkWindow* window, const WindowDefinition& definition) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = nullptr;
  if (definition.x && definition.y)
    monitor = gdk_display_get_monitor_at_point(display, static_cast<int>(*definition.x),
                                               static_cast<int>(*definition.y));
  else
    monitor = gdk_display_get_primary_monitor(display);
  // A display may name no primary monitor, so the first one stands in. With no monitor at all the
  // defined size stays and nothing is centred.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  LogicalSize size{definition.width, definition.height};
  if (monitor) size = fit_to_work_area(window, definition, monitor);
  if (!definition.center) {
    // Both coordinates are needed; with only one, the placement is left to the window manager.
    if (definition.x && definition.y)
      gtk_window_move(window, static_cast<int>(*definition.x), static_cast<int>(*definition.y));
    return;
  }
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int scale = gdk_monitor_get_scale_factor(monitor);
  SizeLimits limits{definition.min_width, definition.min_height, definition.max_width, definition.max_height};
  // Centres the fitted size without its frame, which is not known before the window is mapped. The
  // map handler set up by fit_to_work_area() centres again if it has to shrink the window.
  LogicalPoint position =
      centred_position(size.width, size.height, limits,
                       LogicalRect{static_cast<double>(area.x), static_cast<double>(area.y),
                                   static_cast<double>(area.width), static_cast<double>(area.height)},
                       scale);
  gtk_window_move(window, static_cast<int>(position.x), static_cast<int>(position.y));
}

void apply_definition(GtkWindow* window, const WindowDefinition& definition) {
  gtk_window_set_title(window, definition.title.c_str());
  // Provisional: place() replaces this default size once it has found a monitor.
  gtk_window_set_default_size(window, static_cast<int>(definition.width),
                              static_cast<int>(definition.height));
  GdkGeometry hints{};
  int mask = 0;
  // One hint covers both sides, so a side without a limit needs a neutral value: a maximum width
  // of 900 alone becomes 900 by 32767.
  if (definition.min_width || definition.min_height) {
    hints.min_width = static_cast<int>(definition.min_width.value_or(0));
    hints.min_height = static_cast<int>(definition.min_height.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (definition.max_width || definition.max_height) {
    hints.max_width = static_cast<int>(definition.max_width.value_or(G_MAXINT16));
    hints.max_height = static_cast<int>(definition.max_height.value_or(G_MAXINT16));
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  gtk_window_set_resizable(window, definition.resizable);
  gtk_window_set_deletable(window, definition.closable);
  gtk_window_set_decorated(window, definition.decorations);
  gtk_window_set_keep_above(window, definition.always_on_top);
  gtk_window_set_keep_below(window, definition.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, definition.skip_taskbar);
  gtk_window_set_accept_focus(window, definition.focusable);
  gtk_window_set_focus_on_map(window, definition.focus);
  if (definition.maximized) gtk_window_maximize(window);
  if (definition.fullscreen) gtk_window_fullscreen(window);
}

}  // namespace

Result<std::shared_ptr<Window>> build_window(Application& app, const WindowDefinition& definition,
                                             const Url& address) {
  main_thread::assert_current();
  auto impl = std::make_unique<Window::Impl>();
  impl->label = definition.label;
  impl->definition = definition;
  auto window = std::make_shared<Window>(std::move(impl));

  GtkWindow* native = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  window->impl().window = native;
  apply_definition(native, definition);
  if (auto icon = window_icon_pixbuf(app.context())) gtk_window_set_icon(native, icon.get());
  announce_wayland_app_id(native, app.context().settings.identifier);
  place(native, definition);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  window->impl().box = GTK_BOX(box);
  gtk_container_add(GTK_CONTAINER(native), box);

  auto webview = create_webview(app, window, definition);
  if (definition.drag_drop_enabled) watch_file_drops(webview);
  // Packed from the end, so that anything packed at the start of the box, such as a menu bar, sits
  // above the web view.
  gtk_box_pack_end(GTK_BOX(box), GTK_WIDGET(webview->native_handle()), TRUE, TRUE, 0);
  show_when_page_stops_responding(GTK_BOX(box), static_cast<WebKitWebView*>(webview->native_handle()));
  {
    // Window::webviews() may read the list from another thread.
    std::lock_guard lock(window->impl().webviews_mutex);
    window->impl().webviews.push_back(webview);
  }

  // The handle and the Geometry must be attached before the signals are connected, because the
  // handlers rely on finding them.
  auto* handle = attach(native, "veltrane-window", std::make_unique<WindowHandle>(WindowHandle{window}));
  attach(native, kGeometryKey, std::make_unique<Geometry>());
  g_signal_connect(native, "delete-event", G_CALLBACK(on_delete), handle);
  g_signal_connect(native, "destroy", G_CALLBACK(on_destroy), handle);
  g_signal_connect(native, "configure-event", G_CALLBACK(on_configure), handle);
  g_signal_connect(native, "focus-in-event", G_CALLBACK(on_focus_in), handle);
  g_signal_connect(native, "focus-out-event", G_CALLBACK(on_focus_out), handle);
  g_signal_connect(native, "notify::scale-factor", G_CALLBACK(on_scale), handle);

  // For a hidden window the content is still marked visible, so that showing the toplevel later is
  // enough to reveal it.
  if (definition.visible)
    gtk_widget_show_all(GTK_WIDGET(native));
  else
    gtk_widget_show_all(box);
  // Loading starts for a hidden window too, and only after the web view is listed and the handlers
  // are connected.
  webview->load(address.str());
  return window;
}

}  // namespace veltrane
