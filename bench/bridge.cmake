# Page-side bridge benchmark: invoke round trips and byte replies in a real web view, against the
# bare engine. A plain program that prints a table; run it under tests/with-display.sh.
add_executable(bridge_bench bridge_bench.cpp page_bench.cpp)
target_link_libraries(bridge_bench PRIVATE veltrane_app fmt::fmt PkgConfig::GTK PkgConfig::WEBKIT)
# The floor's page invoke is read from the source tree when the benchmark starts.
target_compile_definitions(bridge_bench PRIVATE VELTRANE_FLOOR_INVOKE_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/floor_invoke.js")
