# One access decision per iteration, for a granted and a refused command key.
add_executable(access_decision_bench access_decision_bench.cpp)
target_link_libraries(access_decision_bench PRIVATE veltrane_permissions benchmark::benchmark)
