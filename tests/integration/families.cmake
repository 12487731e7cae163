veltrane_integration_test(families_integration_test
  SOURCES families/app_family_test.cpp families/path_family_test.cpp families/image_family_test.cpp)
# The sources live one folder below the harness.
target_include_directories(families_integration_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
