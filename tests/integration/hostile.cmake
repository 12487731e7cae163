# Hostile pages: each attack is refused or contained, and the shell keeps serving the
# legitimate page afterwards.
veltrane_integration_test(hostile_page_integration_test
  SOURCES hostile/bridge_tamper_test.cpp hostile/invoke_key_test.cpp
  hostile/cross_origin_frame_test.cpp hostile/forged_request_test.cpp hostile/numeric_extremes_test.cpp
  hostile/script_injection_test.cpp
  LIBS veltrane_commands TIMEOUT 120)

# Page code that replaces what the transports use, or calls in odd shapes: every call answered,
# the same on both transports.
veltrane_integration_test(hostile_page_code_integration_test SOURCES hostile/page_code_test.cpp)
