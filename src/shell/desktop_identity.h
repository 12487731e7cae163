#pragma once

#include <gtk/gtk.h>

#include "shell/application_context.h"
#include "shell/gobject_ptr.h"

namespace veltrane {

// The context's window icon as a pixbuf; empty when there is none or its pixels do not fit
// its size.
GObjectPtr<GdkPixbuf> window_icon_pixbuf(const ApplicationContext& context);

// What the desktop shows for the application as a whole: its product name (screen readers, the
// about dialog's default title) and its icon for every window and dialog that sets none of its
// own. Main-thread only, after the toolkit is initialised.
void present_desktop_identity(const ApplicationContext& context);

}  // namespace veltrane
