# The pointer and the keyboard that tests/with-wayland.sh puts on sway's seat for good, which the
# tests drive through sockets of theirs.
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
add_library(line_server STATIC ${CMAKE_CURRENT_LIST_DIR}/line_server.c)
target_link_libraries(line_server PUBLIC PkgConfig::WAYLAND_CLIENT)
target_link_libraries(virtual_pointer PRIVATE line_server)
add_executable(virtual_keyboard ${CMAKE_CURRENT_LIST_DIR}/virtual_keyboard.c)
target_link_libraries(virtual_keyboard PRIVATE line_server PkgConfig::XKBCOMMON)
