# The hosted app through failures: unreachable at start or later, a web process that dies.
veltrane_integration_test(recovery_integration_test SEAT
  SOURCES recovery/unreachable_app_test.cpp recovery/web_process_death_test.cpp recovery/recovery_fixture.cpp
  TIMEOUT 300)
# A page that allocates without end, under a small memory limit of the web processes (one limit
# per process, so a binary of its own).
veltrane_integration_test(memory_limit_integration_test
  SOURCES recovery/memory_limit_test.cpp recovery/recovery_fixture.cpp
  TIMEOUT 300)
# A page that stops answering: the shell's notice, and the user's real clicks on it.
veltrane_integration_test(hung_page_integration_test SEAT SOURCES recovery/hung_page_test.cpp TIMEOUT 300)
