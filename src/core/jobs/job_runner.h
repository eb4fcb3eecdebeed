#pragma once
// The one runner of every job that touches the shared state. Jobs run one after another,
// each to its end, in the order they were posted; a job runs on the main thread or on the
// runner's worker thread, as it says. A job posted while another one runs waits its turn,
// also when it is posted from inside a main-thread job that lets window messages run.
//
// The main thread is reached through a poster the window layer gives (it queues a call on
// the main thread's event loop). Worker jobs must never wait for the main thread: they
// publish their changes through the state's notifications instead. A job that throws is
// reported on stderr with its name, and the jobs after it run as usual. The runner's cancel
// token is set when it shuts down.
//
// The worker thread starts with the runner. When it cannot start (the system has no thread to
// give), that is reported on stderr, WorkerStarted() says so and worker jobs are refused; the
// program cannot go on without it and ends, saying why.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/jobs/cancel_token.h"

namespace lq {

enum class JobThread { Main, Worker };

class JobRunner {
 public:
  using JobFn = std::function<void(const CancelToken&)>;
  // Queues `call` to run later on the main thread (never runs it at once).
  using MainPoster = std::function<void(std::function<void()> call)>;

  // Must be made on the main thread: that thread is the one Main jobs run on.
  explicit JobRunner(MainPoster post_to_main);
  ~JobRunner();  // Shutdown()
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // Whether the worker thread started; if not, why (the system's error text).
  bool WorkerStarted() const { return worker_start_failure_.empty(); }
  const std::string& WorkerStartFailure() const { return worker_start_failure_; }

  // Queues a job. Returns false (and drops it) once the runner has shut down, and a worker job
  // when the worker thread never started. A Main job
  // posted on the main thread while no job runs or waits runs at once, before Post returns;
  // otherwise every job waits for the ones posted before it.
  bool Post(JobThread thread, std::string name, JobFn job);
  bool PostMain(std::string name, JobFn job) {
    return Post(JobThread::Main, std::move(name), std::move(job));
  }
  bool PostWorker(std::string name, JobFn job) {
    return Post(JobThread::Worker, std::move(name), std::move(job));
  }

  // Stops taking jobs, drops the waiting ones, cancels the running one and joins the worker
  // thread. Call it on the main thread after the event loop has ended (a Main job that was
  // handed to the loop and never ran is dropped). Idempotent.
  void Shutdown();

  bool IsRunningJob() const;  // a job is running or handed to its thread
  std::size_t WaitingCount() const;
  bool OnMainThread() const { return std::this_thread::get_id() == main_thread_; }
  // Waits until no job runs or waits; false on time-out. Not for the main thread while Main
  // jobs are queued (they need its event loop).
  bool WaitIdle(std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
  std::thread::id main_thread_;
  std::string worker_start_failure_;
};

}  // namespace lq
