# Per-user and well-known directories.
target_sources(veltrane_settings PRIVATE
  directories.cpp
  user_dirs.cpp
)
# A program inside this build tree takes its resources from beside itself.
set_source_files_properties(directories.cpp PROPERTIES COMPILE_DEFINITIONS "VELTRANE_BUILD_DIR=\"${PROJECT_BINARY_DIR}\"")
