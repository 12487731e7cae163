#include <cstdlib>

#include "app/startup.h"

int main() { std::exit(veltrane::run()); }
