#pragma once
// How many times slower than natively the tests run: QUORAVEX_TEST_SLOWDOWN,
// which a cross build's ctest sets for its emulator, or 1. Bounds on the time
// the program's own work takes grow by it.
#include <cstdlib>

inline double TestSlowdown() {
  const char* factor = std::getenv("QUORAVEX_TEST_SLOWDOWN");
  const double value = factor != nullptr ? std::atof(factor) : 1.0;
  return value >= 1.0 ? value : 1.0;
}
