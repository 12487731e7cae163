#include "shell/persistent_cookies.h"

#include "shell/gobject_ptr.h"
#include "shell/webkit_compat.h"

namespace veltrane {

void keep_cookies_persistently(WebKitWebContext* context) {
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
  if (webkit_website_data_manager_is_ephemeral(data)) return;
  GCharPtr base;
  if (const char* local_storage = compat::local_storage_directory(data))
    base.reset(g_path_get_dirname(local_storage));
  else
    base.reset(
        g_build_filename(g_get_user_data_dir(), g_get_prgname() ? g_get_prgname() : "webkitgtk", nullptr));
  GCharPtr file(g_build_filename(base.get(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), file.get(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace veltrane
