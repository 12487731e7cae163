#include "shell/webview_bounds.h"

#include <gtk/gtk.h>

#include "shell/client_frame.h"
#include "shell/main_thread.h"
#include "shell/toolkit_objects.h"

namespace veltrane {

Result<LogicalRect> webview_bounds(Webview& webview) {
  main_thread::assert_current();
  // The widget pointer is borrowed: once the web view is gone it must not be touched.
  GtkWidget* view = webview.alive() && webview.impl().view ? GTK_WIDGET(webview.impl().view) : nullptr;
  GtkWidget* toplevel = view ? gtk_widget_get_toplevel(view) : nullptr;
  int x = 0, y = 0;
  // Relative to the client area: a title bar and shadow that the window draws itself are not in it.
  if (!toplevel || !GTK_IS_WINDOW(toplevel) ||
      !gtk_widget_translate_coordinates(view, client_frame::client_area(GTK_WINDOW(toplevel)), 0, 0, &x, &y))
    return fail("the webview bounds cannot be read");
  GtkAllocation allocation;
  gtk_widget_get_allocation(view, &allocation);
  return LogicalRect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(allocation.width),
                     static_cast<double>(allocation.height)};
}

}  // namespace veltrane
