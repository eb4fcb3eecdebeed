#pragma once
// Work that waits on the outside world (a web request, a download) or computes long without
// touching the shared state runs as a task: a named body on a thread of its own, with a cancel
// token it polls. Tasks run side by side, beside the job runner; a task that needs the state
// posts a job. At exit the runner stops taking tasks, cancels every one and joins them all.
//
//   TaskHandle fetch = ProgramTasks().Start("开奖抓取", [](const CancelToken& cancel) {
//     HttpRequestOptions o;  o.cancel = &cancel;  ...
//   });
//   fetch.Cancel();  // this task only
//
// A body that throws is reported on stderr with the task's name; nothing else happens.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "core/jobs/cancel_token.h"

namespace lq {

class TaskRunner;

// One started task. Empty (Valid() false) when the runner refused it. Copies refer to the
// same task; dropping every handle neither cancels nor detaches it (the runner joins it).
class TaskHandle {
 public:
  TaskHandle() = default;
  bool Valid() const { return state_ != nullptr; }
  void Cancel() const;
  bool IsCancelled() const;
  bool Done() const;  // the body has returned (true for an empty handle)
  // Waits until the body has returned; false on time-out. Not from inside the task itself.
  bool Wait(std::chrono::milliseconds timeout) const;
  const std::string& Name() const;

 private:
  friend class TaskRunner;
  struct State;
  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class TaskRunner {
 public:
  using TaskFn = std::function<void(const CancelToken&)>;

  TaskRunner();
  ~TaskRunner();  // Shutdown()
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  // Starts `body` on a new thread. Returns an empty handle and runs nothing once the runner
  // has begun to shut down.
  TaskHandle Start(std::string name, TaskFn body);

  // Stops taking tasks and cancels every running one; returns at once.
  void CancelAll();
  // CancelAll, then joins every task thread. Idempotent. Asked from inside one of this
  // runner's own tasks it is refused (told on stderr): nothing changes and it returns false.
  bool Shutdown();

  bool Accepting() const;
  std::size_t RunningCount() const;  // tasks whose body has not returned
  // Waits until no task runs; false on time-out.
  bool WaitIdle(std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The program's task runner, shut down by the exit routine.
TaskRunner& ProgramTasks();

}  // namespace lq
