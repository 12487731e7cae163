# Bounded load in the real web view: floods of calls on both transports (20,000 in flight, or
# 100,000 with VELTRANE_STRESS_FULL=1).
veltrane_integration_test(stress_invoke_integration_test SOURCES stress/invoke_flood_test.cpp TIMEOUT 900)

# 1,000 listeners and the 1,000 emissions that reach each of them.
veltrane_integration_test(stress_events_integration_test SOURCES stress/event_fanout_test.cpp TIMEOUT 180)

# A 256 MiB byte reply checked in the page, and resident memory across 100,000 sequential calls.
veltrane_integration_test(stress_large_reply_integration_test SOURCES stress/large_reply_test.cpp TIMEOUT 600)
veltrane_integration_test(stress_memory_integration_test SOURCES stress/resident_memory_test.cpp TIMEOUT 180)

# Reloads while calls and channel transfers are pending, and the queue once the window is gone.
veltrane_integration_test(stress_reload_integration_test SOURCES stress/reload_test.cpp TIMEOUT 120)

# A frame from another origin floods the bridge with 50,000 wrong-key requests.
veltrane_integration_test(stress_foreign_frame_integration_test SOURCES stress/foreign_frame_flood_test.cpp
  TIMEOUT 300)

# The flood and the large reply each keep a core or two and a gigabyte busy for their whole run;
# they take turns, on both backends, rather than slow each other past their deadlines.
set_tests_properties(stress_invoke_integration_test stress_large_reply_integration_test PROPERTIES
  RESOURCE_LOCK veltrane_stress_heavy)
