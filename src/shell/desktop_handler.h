#pragma once

#include <string>

#include <gtk/gtk.h>

namespace veltrane {

// Hands `uri` to the desktop's default handler for it (the browser, the mail program, …): through
// the desktop portal's OpenURI on the session bus, or, where no portal answers, through the
// toolkit's own lookup of the default application. `parent` is the window the request comes from.
// Returns at once; a failure is only logged. Main thread.
void open_with_desktop(GtkWindow* parent, std::string uri);

}  // namespace veltrane
