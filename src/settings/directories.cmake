# Per-user and well-known directories, and the rules of the checks of the stores in them.
target_sources(veltrane_settings PRIVATE
  directories.cpp
  store_checks.cpp
  user_dirs.cpp
)
# A program inside this build tree takes its resources from beside itself.
set_source_files_properties(directories.cpp PROPERTIES COMPILE_DEFINITIONS "VELTRANE_BUILD_DIR=\"${PROJECT_BINARY_DIR}\"")
