#include "core/jobs/thread_pool_run.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/jobs/failure_report.h"
#include "core/jobs/thread_start.h"

namespace lq {

void RunOnThreads(std::string_view name, unsigned threads, const std::function<void()>& body) {
  std::mutex mutex;
  std::exception_ptr first;
  auto guarded = [&] {
    try {
      body();
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!first) first = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  if (threads > 1) workers.reserve(threads - 1);
  for (unsigned t = 1; t < threads; ++t) {
    try {
      workers.push_back(StartThread(guarded));
    } catch (...) {
      ReportFailure("thread", name, std::current_exception());
      break;  // no more threads to be had: the ones there share the work
    }
  }
  guarded();
  for (std::thread& worker : workers) worker.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace lq
