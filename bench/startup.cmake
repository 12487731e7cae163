# Start-up and idle cost of Veltrane against a bare engine window loading the same page.
set(VELTRANE_BENCH_FRONTEND_PORT 47832 CACHE STRING "Loopback port of the page the benchmark executable loads")
add_executable(bare_webview bare_webview.cpp)
target_link_libraries(bare_webview PRIVATE PkgConfig::GTK PkgConfig::WEBKIT)
veltrane_executable(veltrane-bench "http://127.0.0.1:${VELTRANE_BENCH_FRONTEND_PORT}/")
