#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace veltrane {

// The cookie jar's file in the data folder.
inline constexpr std::string_view kCookieStoreName = "cookies.sqlite";

// Where the engine keeps this program's browsing data: cookies, local storage and IndexedDB
// under `data`, the HTTP cache under `cache`.
struct StoreFolders {
  std::string data;
  std::string cache;
};

// The folders of the context's persistent store (the engine's default locations, named after
// the program); nullopt for an ephemeral store, which keeps nothing on disk.
std::optional<StoreFolders> engine_store_folders(WebKitWebContext* context);

}  // namespace veltrane
