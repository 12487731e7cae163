veltrane_unit_test(settings_directories_test
  SOURCES directories/directories_test.cpp directories/store_checks_test.cpp directories/user_dirs_test.cpp
  LIBS veltrane_settings)
