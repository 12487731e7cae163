# Bounded load in the real web view: floods of calls on both transports.
veltrane_integration_test(stress_invoke_integration_test SOURCES stress/invoke_flood_test.cpp TIMEOUT 120)
target_include_directories(stress_invoke_integration_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
