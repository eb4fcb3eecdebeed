#pragma once
// While alive, the program's own thread starts fail (EAGAIN, through the start seam) from the
// (allowed + 1)th on; the seam it replaced comes back with it.
#include <atomic>
#include <functional>

#include "core/jobs/thread_start.h"

namespace lq::test {

class FailingStarts {
 public:
  explicit FailingStarts(int allowed)
      : previous_(SetThreadStartFault([this, allowed] { return starts_.fetch_add(1) >= allowed; })) {}
  ~FailingStarts() { SetThreadStartFault(previous_); }
  FailingStarts(const FailingStarts&) = delete;
  FailingStarts& operator=(const FailingStarts&) = delete;
  int Asked() const { return starts_.load(); }

 private:
  std::atomic<int> starts_{0};
  std::function<bool()> previous_;
};

}  // namespace lq::test
