#include "core/jobs/thread_start.h"

#include <cerrno>
#include <mutex>
#include <system_error>
#include <utility>

namespace lq {

namespace {

std::mutex& FaultMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<bool()>& Fault() {
  static std::function<bool()> fault;
  return fault;
}

bool StartFails() {
  const std::lock_guard lock(FaultMutex());
  return Fault() && Fault()();
}

}  // namespace

std::thread StartThread(std::function<void()> body) {
  if (StartFails())
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread start");
  return std::thread(std::move(body));
}

std::function<bool()> SetThreadStartFault(std::function<bool()> fault) {
  const std::lock_guard lock(FaultMutex());
  return std::exchange(Fault(), std::move(fault));
}

}  // namespace lq
