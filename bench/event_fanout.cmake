# Event fan-out in a real web view against the bare engine's dispatch. A plain program that
# prints a table; run it under tests/with-display.sh.
add_executable(event_fanout_bench event_fanout_bench.cpp page_bench.cpp)
target_link_libraries(event_fanout_bench PRIVATE veltrane_app fmt::fmt PkgConfig::GTK PkgConfig::WEBKIT)
