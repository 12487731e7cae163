#include "shell/store_folders.h"

#include "shell/gobject_ptr.h"
#include "shell/webkit_compat.h"

namespace veltrane {

std::optional<StoreFolders> engine_store_folders(WebKitWebContext* context) {
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
  if (webkit_website_data_manager_is_ephemeral(data)) return std::nullopt;
  // The default store names no base folders; the engine derives each store's own folder from
  // the program's name, and only the deprecated per-store getters tell them.
  const char* program = g_get_prgname() ? g_get_prgname() : "webkitgtk";
  GCharPtr data_folder;
  if (const char* local_storage = compat::local_storage_directory(data))
    data_folder.reset(g_path_get_dirname(local_storage));
  else
    data_folder.reset(g_build_filename(g_get_user_data_dir(), program, nullptr));
  GCharPtr cache_folder;
  if (const char* disk_cache = compat::disk_cache_directory(data))
    cache_folder.reset(g_strdup(disk_cache));
  else
    cache_folder.reset(g_build_filename(g_get_user_cache_dir(), program, nullptr));
  return StoreFolders{data_folder.get(), cache_folder.get()};
}

}  // namespace veltrane
