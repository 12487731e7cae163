veltrane_unit_test(bridge_families_test
  SOURCES families/bundle_type_test.cpp families/image_argument_test.cpp families/path_ops_test.cpp
  LIBS veltrane_bridge)
