/*
 * Blocks termination signals before anything else runs, then exits with the program's result.
 */
#include <cstdlib>

#include "app/startup.h"
#include "shell/termination_signals.h"

int main() {
  veltrane::block_termination_signals();
  std::exit(veltrane::run());
}
