#pragma once
// Pieces of work handed in one after another and done ahead on worker threads, in the order
// they come, while the caller takes their results in that order; the caller waits only for the
// piece it has reached. Without workers (none asked for, or none could start) a piece is done
// on the caller's thread when its result is taken.
//
// A failing thread never ends the process: a worker that cannot start is reported and the
// others (or the caller) do its share; a piece that throws on a worker is reported, that worker
// ends, and the piece is done again on the caller's thread when its result is taken (where a
// throw reaches the caller). Whichever thread did a piece, its result is the same.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/jobs/failure_report.h"
#include "core/jobs/thread_start.h"

namespace lq {

template <typename Result>
class WorkAhead {
 public:
  using Piece = std::function<Result()>;

  // `name` is what a failure report calls the workers.
  WorkAhead(std::string name, unsigned workers) : name_(std::move(name)) {
    threads_.reserve(workers);
    for (unsigned t = 0; t < workers; ++t) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++live_;
      }
      try {
        threads_.push_back(StartThread([this] { Work(); }));
      } catch (...) {
        ReportFailure("thread", name_, std::current_exception());
        const std::lock_guard<std::mutex> lock(mutex_);
        --live_;
        break;  // no more threads to be had: the ones there share the work
      }
    }
  }

  ~WorkAhead() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  // Hands in a piece; returns its ticket.
  std::size_t Add(Piece piece) {
    std::size_t ticket = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(Job{std::move(piece), Result(), JobState::Waiting});
      ticket = jobs_.size() - 1;
    }
    work_.notify_one();
    return ticket;
  }

  // The ticket's result; each ticket is taken at most once.
  Result Take(std::size_t ticket) {
    std::unique_lock<std::mutex> lock(mutex_);
    Job& job = jobs_[ticket];
    done_.wait(lock, [&] {
      return job.state == JobState::Done || job.state == JobState::HandedBack ||
             (job.state == JobState::Waiting && live_ == 0);
    });
    if (job.state == JobState::Done) return std::move(job.result);
    // Handed back by a worker that failed on it, or no worker left to take it: done here.
    job.state = JobState::Taken;
    Piece piece = std::move(job.piece);
    lock.unlock();
    return piece();
  }

  // The pieces handed in and not yet taken by a worker are not done; their tickets are never
  // taken.
  void SkipWaiting() {
    const std::lock_guard<std::mutex> lock(mutex_);
    next_ = jobs_.size();
  }

  // The workers that started and have not ended.
  unsigned LiveWorkers() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return live_;
  }

 private:
  enum class JobState { Waiting, Taken, Done, HandedBack };
  struct Job {
    Piece piece;
    Result result;
    JobState state;
  };

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    Job* job = nullptr;
    try {
      for (;;) {
        work_.wait(lock, [&] { return closing_ || next_ < jobs_.size(); });
        if (closing_) break;
        job = &jobs_[next_++];  // a deque: the job stays where it is while others are added
        if (job->state != JobState::Waiting) {
          job = nullptr;  // the caller is doing it
          continue;
        }
        job->state = JobState::Taken;
        lock.unlock();
        Result result = job->piece();
        lock.lock();
        job->result = std::move(result);
        job->piece = nullptr;
        job->state = JobState::Done;
        job = nullptr;
        done_.notify_all();
      }
    } catch (...) {
      ReportFailure("thread", name_, std::current_exception());
      if (!lock.owns_lock()) lock.lock();
      if (job != nullptr) job->state = JobState::HandedBack;
    }
    --live_;
    done_.notify_all();
  }

  const std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Job> jobs_;
  std::size_t next_ = 0;  // the first job no worker has looked at
  unsigned live_ = 0;     // workers started and not ended
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace lq
