#include "core/jobs/task_runner.h"

#include <condition_variable>
#include <cstdio>
#include <list>
#include <mutex>
#include <thread>

#include "core/jobs/failure_report.h"
#include "core/jobs/thread_start.h"

namespace lq {

struct TaskHandle::State {
  explicit State(std::string n) : name(std::move(n)) {}
  const std::string name;
  CancelToken cancel;
  mutable std::mutex mutex;
  mutable std::condition_variable done_cv;
  bool done = false;
};

void TaskHandle::Cancel() const {
  if (state_) state_->cancel.Cancel();
}

bool TaskHandle::IsCancelled() const { return state_ && state_->cancel.IsCancelled(); }

bool TaskHandle::Done() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->done;
}

bool TaskHandle::Wait(std::chrono::milliseconds timeout) const {
  if (!state_) return true;
  std::unique_lock lock(state_->mutex);
  return state_->done_cv.wait_for(lock, timeout, [this] { return state_->done; });
}

const std::string& TaskHandle::Name() const {
  static const std::string none;
  return state_ ? state_->name : none;
}

struct TaskRunner::Impl {
  struct Entry {
    std::shared_ptr<TaskHandle::State> state;
    std::thread thread;
  };

  mutable std::mutex mutex;
  mutable std::condition_variable idle_cv;
  std::list<Entry> entries;
  bool accepting = true;
  std::size_t running = 0;

  // With the lock held: takes out the threads of finished tasks, to be joined unlocked.
  std::list<Entry> TakeFinishedLocked() {
    std::list<Entry> finished;
    for (auto it = entries.begin(); it != entries.end();) {
      bool done = false;
      {
        std::lock_guard state_lock(it->state->mutex);
        done = it->state->done;
      }
      auto next = std::next(it);
      if (done) finished.splice(finished.end(), entries, it);
      it = next;
    }
    return finished;
  }

  static void JoinAll(std::list<Entry>& list) {
    for (Entry& e : list) {
      if (e.thread.joinable() && e.thread.get_id() != std::this_thread::get_id())
        e.thread.join();
      else if (e.thread.joinable())
        e.thread.detach();  // never met: a task's own shutdown is refused
    }
  }

  // The runner whose task the calling thread runs, if any.
  static thread_local const Impl* current;

  void Run(const std::shared_ptr<TaskHandle::State>& state, const TaskFn& body) {
    current = this;
    try {
      body(state->cancel);
    } catch (...) {
      ReportFailure("task", state->name, std::current_exception());
    }
    {
      std::lock_guard lock(state->mutex);
      state->done = true;
    }
    state->done_cv.notify_all();
    std::lock_guard lock(mutex);
    --running;
    idle_cv.notify_all();
  }
};

thread_local const TaskRunner::Impl* TaskRunner::Impl::current = nullptr;

TaskRunner::TaskRunner() : impl_(std::make_unique<Impl>()) {}

TaskRunner::~TaskRunner() { Shutdown(); }

TaskHandle TaskRunner::Start(std::string name, TaskFn body) {
  std::list<Impl::Entry> finished;
  TaskHandle handle;
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->accepting) return {};
    finished = impl_->TakeFinishedLocked();
    auto state = std::make_shared<TaskHandle::State>(std::move(name));
    handle = TaskHandle(state);
    ++impl_->running;
    Impl::Entry& entry = impl_->entries.emplace_back();
    entry.state = state;
    try {
      entry.thread =
          StartThread([impl = impl_.get(), state, body = std::move(body)] { impl->Run(state, body); });
    } catch (...) {
      ReportFailure("task", state->name, std::current_exception());
      impl_->entries.pop_back();
      --impl_->running;
      handle = TaskHandle();
    }
  }
  Impl::JoinAll(finished);
  return handle;
}

void TaskRunner::CancelAll() {
  std::lock_guard lock(impl_->mutex);
  impl_->accepting = false;
  for (Impl::Entry& e : impl_->entries) e.state->cancel.Cancel();
}

bool TaskRunner::Shutdown() {
  if (Impl::current == impl_.get()) {
    // Joining would wait for the asking task itself, and the runner could go while that task's
    // thread still uses it: refused, and the runner goes on as it was.
    std::fputs("task runner: a shutdown asked from inside one of its own tasks is refused\n", stderr);
    return false;
  }
  CancelAll();
  std::list<Impl::Entry> all;
  {
    std::lock_guard lock(impl_->mutex);
    all.swap(impl_->entries);
  }
  Impl::JoinAll(all);
  return true;
}

bool TaskRunner::Accepting() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepting;
}

std::size_t TaskRunner::RunningCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->running;
}

bool TaskRunner::WaitIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->idle_cv.wait_for(lock, timeout, [this] { return impl_->running == 0; });
}

TaskRunner& ProgramTasks() {
  static TaskRunner* tasks = new TaskRunner();  // never destroyed: shut down by the exit routine
  return *tasks;
}

}  // namespace lq
