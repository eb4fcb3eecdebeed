#pragma once
// Waiting on a compositor that says nothing by itself: asked again until it gives the answer.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace lq::platform::native {

// How often the compositor is asked again while a wait for its answer lasts.
inline constexpr auto kLookAgain = std::chrono::milliseconds(20);

// Waits until `holds` does, asking again every kLookAgain; false after `timeout` or once
// `stop` is requested.
template <typename Holds>
bool WaitUntil(Holds holds, std::chrono::milliseconds timeout, const std::stop_token& stop) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::mutex mutex;
  std::condition_variable_any never;
  for (;;) {
    if (holds()) return true;
    if (stop.stop_requested() || std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(mutex);
    never.wait_until(lock, stop, std::min(deadline, std::chrono::steady_clock::now() + kLookAgain),
                     [] { return false; });
  }
}

}  // namespace lq::platform::native
