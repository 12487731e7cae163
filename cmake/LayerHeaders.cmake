# Each layer's library sees the headers of the layers it links and its own, nothing else.
#
# Headers are included from the source root ("bridge/dispatcher.h"), so putting src/ on the
# include path would show every layer to every other. Instead each layer gets an include root
# of its own in the build tree, holding one forwarding header per header of its folder
# (include/bridge/bridge/dispatcher.h includes the real file by a relative path). A library
# publishes its root, so what a layer may include follows its target_link_libraries: an upward
# include finds no file and fails to compile. The forwarders are plain files, rewritten only
# when one is added or removed, so an edit of a real header rebuilds as before.
function(veltrane_layer_headers target layer)
  set(source_dir "${PROJECT_SOURCE_DIR}/src/${layer}")
  set(root "${PROJECT_BINARY_DIR}/include/${layer}")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${source_dir}" "${source_dir}/*.h")
  file(GLOB_RECURSE stale RELATIVE "${root}/${layer}" "${root}/${layer}/*.h")
  foreach(header IN LISTS headers)
    list(REMOVE_ITEM stale "${header}")
    set(forwarder "${root}/${layer}/${header}")
    get_filename_component(forwarder_dir "${forwarder}" DIRECTORY)
    file(RELATIVE_PATH real "${forwarder_dir}" "${source_dir}/${header}")
    file(CONFIGURE OUTPUT "${forwarder}" CONTENT "#include \"${real}\"\n" @ONLY)
  endforeach()
  foreach(header IN LISTS stale)
    file(REMOVE "${root}/${layer}/${header}")
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
