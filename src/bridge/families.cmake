# The app, path, resources and image families and the pure logic under them.
target_sources(veltrane_bridge PRIVATE
  app_plugin.cpp
  bundle_type.cpp
  image_argument.cpp
  image_plugin.cpp
  path_ops.cpp
  path_plugin.cpp
  resources_plugin.cpp
)
veltrane_embed_scripts(veltrane_bridge families_scripts_js.h veltrane::js
  scripts/path_plugin.js
)
