# The window family: native window queries, the records and target lookup the webview family
# shares, and the drag-region script.
target_sources(veltrane_commands PRIVATE
  window/pixel_conversion.cpp
  window/target_label.cpp
  window/window_errors.cpp
  window/window_plugin.cpp
  window/window_records.cpp
)
veltrane_embed_scripts(veltrane_commands window_scripts_js.h veltrane::js window/scripts/drag_region.js)
