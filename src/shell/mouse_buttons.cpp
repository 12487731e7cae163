#include "shell/mouse_buttons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "shell/toolkit_objects.h"
#include "shell_scripts_js.h"
#include "support/json.h"

namespace veltrane {

namespace {

constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;
constexpr const char* kStateKey = "veltrane-mouse-buttons";

// Which of the two buttons are down, from the presses and releases seen so far (the modifier
// state of an event only knows buttons 1 to 5), and the click count of the last press.
struct ButtonState {
  bool back = false;
  bool forward = false;
  guint last_button = 0;
  guint32 last_time = 0;
  double last_x = 0;
  double last_y = 0;
  int clicks = 0;
};

enum class Phase { Press, Release };

// A press soon after a press of the same button, close to it, counts on from it, as the
// toolkit counts double and triple presses (and then starts again).
int count_click(ButtonState& state, const GdkEventButton& event, GtkSettings* settings) {
  int interval = 400;
  int distance = 5;
  g_object_get(settings, "gtk-double-click-time", &interval, "gtk-double-click-distance", &distance, nullptr);
  bool again = state.clicks > 0 && state.clicks < 3 && event.button == state.last_button &&
               event.time - state.last_time <= static_cast<guint32>(interval) &&
               std::abs(event.x - state.last_x) <= distance && std::abs(event.y - state.last_y) <= distance;
  state.clicks = again ? state.clicks + 1 : 1;
  state.last_button = event.button;
  state.last_time = event.time;
  state.last_x = event.x;
  state.last_y = event.y;
  return state.clicks;
}

// How many of the widget's pixels make one of the page's: the engine scales the whole page by its
// zoom level times the desktop's text scale (the font resolution against 96 dots per inch, as
// GDK_DPI_SCALE or a large-text setting make it), and leaves the page as it is when it zooms text only.
double page_scale(WebKitWebView* view) {
  if (webkit_settings_get_zoom_text_only(webkit_web_view_get_settings(view))) return 1;
  double level = webkit_web_view_get_zoom_level(view);
  if (level <= 0) level = 1;
  const double resolution = gdk_screen_get_resolution(gtk_widget_get_screen(GTK_WIDGET(view)));
  return resolution > 0 ? level * resolution / 96.0 : level;
}

// The DOM's `buttons` mask: primary 1, secondary 2, middle 4, back 8, forward 16.
int buttons_mask(guint state, const ButtonState& held) {
  int mask = 0;
  if (state & GDK_BUTTON1_MASK) mask |= 1;
  if (state & GDK_BUTTON3_MASK) mask |= 2;
  if (state & GDK_BUTTON2_MASK) mask |= 4;
  if (held.back) mask |= 8;
  if (held.forward) mask |= 16;
  return mask;
}

// The top-level window's position on the screen.
void window_origin(GtkWidget* widget, int& x, int& y) {
  x = y = 0;
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (GdkWindow* window = gtk_widget_get_window(toplevel)) gdk_window_get_origin(window, &x, &y);
}

gboolean on_button(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  if (event->button != kBackButton && event->button != kForwardButton) return FALSE;
  // The toolkit follows the second and third of quick presses with a double- or triple-press
  // event of its own; the press itself was already passed on.
  if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) return TRUE;
  auto* held = static_cast<ButtonState*>(data);
  Phase phase = event->type == GDK_BUTTON_RELEASE ? Phase::Release : Phase::Press;
  bool& flag = event->button == kBackButton ? held->back : held->forward;
  flag = phase == Phase::Press;
  int detail = phase == Phase::Press ? count_click(*held, *event, gtk_widget_get_settings(widget))
                                     : std::max(held->clicks, 1);

  auto* view = WEBKIT_WEB_VIEW(widget);
  const double scale = page_scale(view);
  double x = event->x / scale;
  double y = event->y / scale;
  int origin_x = 0;
  int origin_y = 0;
  window_origin(widget, origin_x, origin_y);
  Json values{
      {"type", phase == Phase::Press ? "mousedown" : "mouseup"},
      {"button", event->button == kBackButton ? 3 : 4},
      {"buttons", buttons_mask(event->state, *held)},
      {"detail", detail},
      {"x", x},
      {"y", y},
      {"screenX", origin_x + x},
      {"screenY", origin_y + y},
      {"ctrlKey", (event->state & GDK_CONTROL_MASK) != 0},
      {"metaKey", (event->state & GDK_SUPER_MASK) != 0},
      {"shiftKey", (event->state & GDK_SHIFT_MASK) != 0},
      {"altKey", (event->state & GDK_MOD1_MASK) != 0},
  };
  std::string script(js::mouse_buttons_js);
  script += '(';
  script += values.dump();
  script += ");";
  // Through the web view's queue, so the event keeps its place among the other page scripts.
  if (auto webview = webview_of(view)) webview->evaluate_script(std::move(script));
  return TRUE;
}

}  // namespace

void handle_mouse_buttons(WebKitWebView* view) {
  auto* held = attach(view, kStateKey, std::make_unique<ButtonState>());
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), held);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button), held);
}

}  // namespace veltrane
