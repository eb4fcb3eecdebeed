#pragma once
// Waits on a condition that another process brings about (a file it writes, a window it maps),
// where no event of ours says when: `done` is looked at again and again until it holds or
// `limit` has passed. The bound is generous: a loaded machine only makes the wait longer, never
// the outcome different.
#include <chrono>
#include <functional>
#include <thread>

namespace lq::e2e {

// Whether `done` held within `limit`.
inline bool Eventually(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

}  // namespace lq::e2e
