veltrane_unit_test(settings_test
  SOURCES settings/app_settings_test.cpp settings/content_address_test.cpp settings/default_icon_test.cpp
          settings/package_info_test.cpp settings/shell_scheme_test.cpp settings/window_definition_test.cpp
  LIBS veltrane_settings veltrane_frontend)
