# Event bus: targets, event names, the listener registry, its page scripts and the bus itself.
target_sources(veltrane_bridge PRIVATE
  delivery_target.cpp
  document_message.cpp
  event_name.cpp
  listener_registry.cpp
  event_scripts.cpp
  event_bus.cpp
)
veltrane_embed_scripts(veltrane_bridge event_scripts_js.h veltrane::js
  scripts/event_delivery.js
  scripts/event_document.js
  scripts/event_listen.js
)
