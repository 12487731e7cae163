/*
 * Points the context's cookie manager at an SQLite file inside the engine's data folder.
 */
#include "shell/persistent_cookies.h"

#include <string>

#include "shell/gobject_ptr.h"
#include "shell/store_folders.h"

namespace veltrane {

void keep_cookies_persistently(WebKitWebContext* context) {
  std::optional<StoreFolders> folders = engine_store_folders(context);
  // Without known folders there is no path to build, so the cookie manager keeps its current
  // setting.
  if (!folders) return;
  GCharPtr file(g_build_filename(folders->data.c_str(), std::string(kCookieStoreName).c_str(), nullptr));
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), file.get(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace veltrane
