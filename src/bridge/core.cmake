# The bridge's spine: page scripts, dispatch, the two transports and the shell hooks.
target_sources(veltrane_bridge PRIVATE
  bridge.cpp
  channel_plugin.cpp
  command_table.cpp
  dispatcher.cpp
  message_transport.cpp
  page_scripts.cpp
  scheme_transport.cpp
)
veltrane_embed_scripts(veltrane_bridge bridge_scripts_js.h veltrane::js
  scripts/bootstrap.js
  scripts/transport.js
  scripts/metadata.js
  scripts/pattern.js
  scripts/ipc.js
  scripts/core.js
)
