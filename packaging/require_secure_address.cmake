# CPack pre-build script: a package ships the program with the address its main window loads.
# Only an https address may ship; a tree built for a local test page (http://127.0.0.1:…) is
# packaged only when configured with -DVELTRANE_ALLOW_TEST_PACKAGE=ON.
if(NOT CPACK_VELTRANE_FRONTEND_URL MATCHES "^https://" AND NOT CPACK_VELTRANE_ALLOW_TEST_PACKAGE)
  # The leading space keeps the reason on one line: CMake does not wrap indented text.
  message(FATAL_ERROR
    " refusing to package a program that loads ${CPACK_VELTRANE_FRONTEND_URL}, which is not an https address (configure with -DVELTRANE_ALLOW_TEST_PACKAGE=ON to package a test build)")
endif()
