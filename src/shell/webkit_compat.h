#pragma once

// The one place where the 4.1 API's deprecated calls are made.

#include <string>

#include <webkit2/webkit2.h>

#include "support/glib_ptr.h"

namespace veltrane::compat {

// The text of a script message (the 4.1 signal passes a WebKitJavascriptResult).
inline std::string script_message_text(WebKitJavascriptResult* result) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!jsc_value_is_string(value)) return {};
  GCharPtr text(jsc_value_to_string(value));
  return text ? text.get() : "";
}

// Where the engine keeps local storage for this program (the 4.1 API only answers through a
// deprecated call); null if it does not say.
inline const char* local_storage_directory(WebKitWebsiteDataManager* manager) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return webkit_website_data_manager_get_local_storage_directory(manager);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// Where the engine keeps the HTTP cache for this program (again only a deprecated call
// answers); null if it does not say.
inline const char* disk_cache_directory(WebKitWebsiteDataManager* manager) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return webkit_website_data_manager_get_disk_cache_directory(manager);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace veltrane::compat
