# The hosted app through failures: unreachable at start or later, a web process that dies.
veltrane_integration_test(recovery_integration_test SEAT
  SOURCES recovery/unreachable_app_test.cpp recovery/web_process_death_test.cpp recovery/recovery_fixture.cpp
  TIMEOUT 300)
