// A property of a fuzz target: the run stops, keeping the input, when it does not hold.
#pragma once

#include <cstdlib>

namespace dovra::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace dovra::fuzz
