#pragma once
// A flag that long work polls to learn that it should stop. Set once, never cleared.
#include <atomic>

namespace lq {

class CancelToken {
 public:
  bool IsCancelled() const { return cancelled_.load(std::memory_order_acquire); }
  void Cancel() { cancelled_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> cancelled_{false};
};

}  // namespace lq
