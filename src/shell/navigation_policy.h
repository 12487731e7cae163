#pragma once

#include <webkit2/webkit2.h>

#include "support/url.h"

namespace veltrane {

// Keeps the app in its window: a navigation the user starts away from the app (a link, a form,
// another site's frame setting the top address on a click) and an address for another program
// (mailto:, tel:, …) that a click or a redirect asks for go to the desktop's default handler
// instead, and the app's document stays as it was. Redirects and the shown document's own scripts stay in the window; new-window requests
// are not touched. `app` is the hosted app's address. The policy lives as long as the web view.
void keep_navigations_in_app(WebKitWebView* view, const Url& app);

}  // namespace veltrane
