# The app, path, resources and image families and the pure logic under them.
target_sources(veltrane_bridge PRIVATE
  bundle_type.cpp
  image_argument.cpp
  path_ops.cpp
)
