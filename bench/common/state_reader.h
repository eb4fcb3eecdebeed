#pragma once
// A thread that reads the state the way the main window does (small reads, over and over)
// while a benchmark runs a pass beside it, and the figures of how long those reads waited.
//
// On a loaded machine a read can also be descheduled, which is not a wait for the lock: the
// reads during which the reader was preempted (an involuntary context switch of its thread)
// are counted apart, and max_read_wait_ms is the longest of the others.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace lq::bench {

inline long InvoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nivcsw;
}

// The reads' figures, gathered over every iteration of a benchmark.
struct ReadWaits {
  double max_wait_ms = 0;    // longest read not preempted
  double max_any_ms = 0;     // longest read of all
  double total_wait_ms = 0;  // sum of the reads not preempted
  long reads = 0;
  long preempted = 0;

  // Counters: the longest and the mean wait of one read (reads not preempted), the longest of
  // any read, how many reads were made and how many of them were preempted.
  void Report(benchmark::State& state) const {
    state.counters["max_read_wait_ms"] = max_wait_ms;
    state.counters["mean_read_wait_ms"] =
        reads > preempted ? total_wait_ms / static_cast<double>(reads - preempted) : 0.0;
    state.counters["max_read_wall_ms"] = max_any_ms;
    state.counters["reads"] = static_cast<double>(reads);
    state.counters["preempted_reads"] = static_cast<double>(preempted);
  }
};

// Calls `read` over and over on a thread of its own, from construction (which returns once the
// thread reads) until Stop() or destruction, adding each read's wait to `waits`.
class StateReader {
 public:
  template <typename Read>
  StateReader(ReadWaits& waits, Read read)
      : thread_([this, &waits, read = std::move(read)]() mutable {
          reading_ = true;
          while (!done_.load()) {
            const long switches = InvoluntarySwitches();
            const auto start = std::chrono::steady_clock::now();
            read();
            const double waited =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            waits.max_any_ms = std::max(waits.max_any_ms, waited);
            ++waits.reads;
            if (InvoluntarySwitches() != switches) {
              ++waits.preempted;
              continue;
            }
            waits.max_wait_ms = std::max(waits.max_wait_ms, waited);
            waits.total_wait_ms += waited;
            std::this_thread::yield();
          }
        }) {
    while (!reading_.load()) std::this_thread::yield();
  }
  StateReader(const StateReader&) = delete;
  StateReader& operator=(const StateReader&) = delete;
  ~StateReader() { Stop(); }

  void Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> reading_{false};
  std::thread thread_;  // last: it starts once the flags above are made
};

}  // namespace lq::bench
