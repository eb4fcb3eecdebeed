/*
 * Runs posted jobs one at a time, in the order they were posted. Each job runs either on a single
 * worker thread or, through the poster, on the main thread. `running` stays true from the moment a
 * job is dispatched until its Finish, so a job posted meanwhile waits in the queue. Finish then
 * dispatches the next job or wakes the WaitIdle callers. Shutdown clears the queue, sets the
 * cancel token every job receives, and joins the worker.
 */
#include "core/jobs/job_runner.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/jobs/failure_report.h"
#include "core/jobs/thread_start.h"

namespace lq {

// Posted main-thread closures hold only a weak pointer to this object. If the runner is gone by
// the time the closure runs, the closure does nothing.
struct JobRunner::Impl : std::enable_shared_from_this<JobRunner::Impl> {
  struct Job {
    JobThread thread;
    std::string name;
    JobFn fn;
  };

  explicit Impl(MainPoster poster) : post_to_main(std::move(poster)) {}

  MainPoster post_to_main;
  mutable std::mutex mutex;
  std::condition_variable worker_cv;
  mutable std::condition_variable idle_cv;
  std::deque<Job> queue;
  std::optional<Job> worker_job;  // handed to the worker thread, not yet started
  bool running = false;           // a job runs or has been handed to its thread
  bool stopping = false;
  CancelToken cancel;
  std::thread worker;

  void Run(Job& job) {
    try {
      job.fn(cancel);
    } catch (...) {
      // A failing job must not stop the jobs after it.
      ReportFailure("job", job.name, std::current_exception());
    }
  }

  // With the lock held, no job running and a non-empty queue: hands the front job to its
  // thread. Returns the main-thread call to post once the lock is released.
  std::optional<Job> DispatchLocked() {
    Job job = std::move(queue.front());
    queue.pop_front();
    running = true;
    if (job.thread == JobThread::Worker) {
      // The worker has a single slot. Only one job is ever handed to it at a time, because
      // `running` blocks further dispatch until Finish.
      worker_job = std::move(job);
      worker_cv.notify_one();
      return std::nullopt;
    }
    return job;
  }

  void PostMainJob(Job job) {
    std::weak_ptr<Impl> weak = weak_from_this();
    // The job is moved into a shared pointer, so the closure carries a pointer to it rather than
    // the job itself.
    auto shared_job = std::make_shared<Job>(std::move(job));
    post_to_main([weak, shared_job] {
      if (auto self = weak.lock()) self->RunMainJob(*shared_job);
    });
  }

  void RunMainJob(Job& job) {
    {
      std::lock_guard lock(mutex);
      // After Shutdown, a main-thread closure that is still pending skips its job and does not
      // call Finish.
      if (stopping) return;
    }
    Run(job);
    Finish();
  }

  // A job has ended: start the next one, or wake the waiters.
  void Finish() {
    std::optional<Job> to_post;
    {
      std::lock_guard lock(mutex);
      running = false;
      if (!stopping && !queue.empty()) to_post = DispatchLocked();
      // The idle waiters are woken only when no next job was dispatched.
      if (!running) idle_cv.notify_all();
    }
    if (to_post) PostMainJob(std::move(*to_post));
  }

  void WorkerLoop() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        // Stopping is checked before the slot is read. A job handed over but not yet started is
        // therefore dropped on shutdown.
        worker_cv.wait(lock, [this] { return stopping || worker_job.has_value(); });
        if (stopping) {
          worker_job.reset();
          return;
        }
        job = std::move(*worker_job);
        worker_job.reset();
      }
      Run(job);
      Finish();
    }
  }
};

JobRunner::JobRunner(MainPoster post_to_main)
    : impl_(std::make_shared<Impl>(std::move(post_to_main))), main_thread_(std::this_thread::get_id()) {
  try {
    // The worker uses the raw Impl pointer. Shutdown, which the destructor calls, joins the worker
    // before impl_ is released.
    impl_->worker = StartThread([impl = impl_.get()] { impl->WorkerLoop(); });
  } catch (const std::system_error& error) {
    // If the thread cannot start, main-thread jobs still run. Post refuses worker jobs while
    // WorkerStarted() is false.
    worker_start_failure_ = error.what();
    ReportFailure("thread", "job runner", std::current_exception());
  }
}

JobRunner::~JobRunner() { Shutdown(); }

bool JobRunner::Post(JobThread thread, std::string name, JobFn job) {
  Impl& impl = *impl_;
  std::optional<Impl::Job> to_post;
  {
    std::unique_lock lock(impl.mutex);
    if (impl.stopping || (thread == JobThread::Worker && !WorkerStarted())) return false;
    // On the main thread, with nothing running and nothing queued, the job runs before Post
    // returns. `running` is set first, so a Post made from inside that job is queued and
    // dispatched afterwards by Finish.
    if (thread == JobThread::Main && OnMainThread() && !impl.running && impl.queue.empty()) {
      impl.running = true;
      lock.unlock();
      Impl::Job now{thread, std::move(name), std::move(job)};
      impl.Run(now);
      impl.Finish();
      return true;
    }
    impl.queue.push_back({thread, std::move(name), std::move(job)});
    // The job is dispatched at once only when the runner is idle. Otherwise the Finish of the
    // current job picks it up.
    if (!impl.running) to_post = impl.DispatchLocked();
  }
  if (to_post) impl.PostMainJob(std::move(*to_post));
  return true;
}

void JobRunner::Shutdown() {
  Impl& impl = *impl_;
  {
    std::lock_guard lock(impl.mutex);
    impl.stopping = true;
    impl.queue.clear();
    // The cancel token is set so that a job still running can poll it and stop early.
    impl.cancel.Cancel();
  }
  impl.worker_cv.notify_all();
  // Shutdown can be called from the worker itself, and a thread cannot join itself, so that case
  // skips the join.
  if (impl.worker.joinable() && impl.worker.get_id() != std::this_thread::get_id()) impl.worker.join();
  {
    std::lock_guard lock(impl.mutex);
    // The flag is cleared so that IsRunningJob and WaitIdle report idle, even when a handed-over
    // main-thread job will never reach Finish.
    impl.running = false;
  }
  impl.idle_cv.notify_all();
}

bool JobRunner::IsRunningJob() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->running;
}

std::size_t JobRunner::WaitingCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->queue.size();
}

bool JobRunner::WaitIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  // Returns false if the timeout passes first. Once stopping is set, the wait ends and returns
  // true.
  return impl_->idle_cv.wait_for(
      lock, timeout, [this] { return impl_->stopping || (!impl_->running && impl_->queue.empty()); });
}

}  // namespace lq
