configure_file(${CMAKE_CURRENT_LIST_DIR}/product_identity.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/settings/product_identity.h @ONLY)
target_include_directories(veltrane_settings PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_sources(veltrane_settings PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/asset_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bundle_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/package_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/security_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_scheme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_definition.cpp
)
