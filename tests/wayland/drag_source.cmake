# A second Wayland client that drags files onto the shell's window (tests/wayland/drag_source.c);
# it shows a toplevel, so it needs the xdg-shell protocol's client code.
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
set(xdg_shell_xml ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)
set(xdg_shell_dir ${CMAKE_CURRENT_BINARY_DIR}/wayland)
add_custom_command(OUTPUT ${xdg_shell_dir}/xdg-shell-client-protocol.h ${xdg_shell_dir}/xdg-shell-protocol.c
  COMMAND ${CMAKE_COMMAND} -E make_directory ${xdg_shell_dir}
  COMMAND ${WAYLAND_SCANNER} client-header ${xdg_shell_xml} ${xdg_shell_dir}/xdg-shell-client-protocol.h
  COMMAND ${WAYLAND_SCANNER} private-code ${xdg_shell_xml} ${xdg_shell_dir}/xdg-shell-protocol.c
  DEPENDS ${xdg_shell_xml})
add_executable(drag_source ${CMAKE_CURRENT_LIST_DIR}/drag_source.c ${xdg_shell_dir}/xdg-shell-protocol.c
  ${xdg_shell_dir}/xdg-shell-client-protocol.h)
target_include_directories(drag_source PRIVATE ${xdg_shell_dir})
target_link_libraries(drag_source PRIVATE PkgConfig::WAYLAND_CLIENT)
