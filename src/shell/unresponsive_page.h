#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace veltrane {

// Tells the user, in the window's own widgets above the web view, that the page has stopped
// answering (the engine reports a web process that has not answered for a few seconds), with
// "Wait" and "Reload". Waiting hides the notice and asks again later if the page still does not
// answer; reloading ends the hung web process and loads the page anew. The notice goes by itself
// once the page answers again. Main thread; the notice lives as long as `box`.
void show_when_page_stops_responding(GtkBox* box, WebKitWebView* view);

}  // namespace veltrane
