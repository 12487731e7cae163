# Per-user and well-known directories.
target_sources(veltrane_settings PRIVATE
  directories.cpp
  user_dirs.cpp
)
