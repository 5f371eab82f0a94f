// Runs an action that must not hang: when it has not returned within the limit the test program
// ends at once with a message (its thread cannot be taken back), so that a regression fails
// quickly instead of holding the whole run up.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>

namespace dovra::testing {

template <class F>
auto WithinOrEnd(std::chrono::milliseconds limit, const char* what, F&& action) {
  auto result = std::async(std::launch::async, std::forward<F>(action));
  if (result.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "FALHOU: %s não terminou em %lld ms\n", what,
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  return result.get();
}

}  // namespace dovra::testing
