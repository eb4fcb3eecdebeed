/*
 * Tests TaskRunner, which gives each task its own thread and returns a TaskHandle to wait on,
 * cancel or query it. Also tests the error path shared with JobRunner: a throwing task or job is
 * reported on stderr by name and does not stop what follows. Eventually polls a condition every
 * millisecond up to kLongWait, for points the test must wait for other threads to reach. The last
 * test covers RunOnThreads, which runs one function on N threads and hands a worker's exception to
 * the caller after all threads end.
 */
#include "core/jobs/task_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "core/jobs/job_runner.h"
#include "core/jobs/thread_pool_run.h"

namespace lq {
namespace {

using namespace std::chrono_literals;

// Generous bound for "soon": far beyond any scheduling delay, never a measure of speed.
constexpr auto kLongWait = 30s;

// Spins until `done` holds or the bound passes.
template <typename F>
bool Eventually(F done) {
  const auto end = std::chrono::steady_clock::now() + kLongWait;
  while (!done()) {
    // The time is checked before each sleep, so a condition that never holds returns false about
    // 1ms after kLongWait has passed.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(TaskRunnerTest, RunsTasksSideBySideOnThreadsOfTheirOwn) {
  TaskRunner tasks;
  std::atomic<bool> release{false};
  std::atomic<int> started{0};
  std::thread::id caller = std::this_thread::get_id();
  // Starts true, and only a body running on the caller's thread clears it.
  std::atomic<bool> other_thread{true};
  auto body = [&](const CancelToken&) {
    if (std::this_thread::get_id() == caller) other_thread = false;
    ++started;
    while (!release) std::this_thread::sleep_for(1ms);
  };
  // Both tasks share body and each spins until release, so started can reach 2 only when both run
  // at once.
  TaskHandle a = tasks.Start("甲", body);
  TaskHandle b = tasks.Start("乙", body);
  ASSERT_TRUE(a.Valid());
  ASSERT_TRUE(b.Valid());
  EXPECT_EQ(a.Name(), "甲");
  // both run at once: neither waits for the other
  ASSERT_TRUE(Eventually([&] { return started == 2; }));
  // Both tasks are still held by release, so both count as running.
  EXPECT_EQ(tasks.RunningCount(), 2u);
  EXPECT_FALSE(a.Done());
  release = true;
  EXPECT_TRUE(a.Wait(kLongWait));
  EXPECT_TRUE(b.Wait(kLongWait));
  EXPECT_TRUE(tasks.WaitIdle(kLongWait));
  EXPECT_EQ(tasks.RunningCount(), 0u);
  EXPECT_TRUE(other_thread);
}

TEST(TaskRunnerTest, CancelReachesOnlyItsOwnTask) {
  TaskRunner tasks;
  std::atomic<bool> a_saw{false};
  std::atomic<bool> b_saw{false};
  std::atomic<bool> stop_b{false};
  TaskHandle a = tasks.Start("a", [&](const CancelToken& c) {
    while (!c.IsCancelled()) std::this_thread::sleep_for(1ms);
    a_saw = true;
  });
  TaskHandle b = tasks.Start("b", [&](const CancelToken& c) {
    while (!stop_b) {
      if (c.IsCancelled()) b_saw = true;
      std::this_thread::sleep_for(1ms);
    }
  });
  // Only a is cancelled; b keeps checking its own token, and b_saw staying false shows the cancel
  // did not spread.
  a.Cancel();
  EXPECT_TRUE(a.IsCancelled());
  ASSERT_TRUE(a.Wait(kLongWait));
  EXPECT_TRUE(a_saw);
  // b's loop ends only on stop_b, so it must still be running after a has ended.
  EXPECT_FALSE(b.Done());
  stop_b = true;
  ASSERT_TRUE(b.Wait(kLongWait));
  EXPECT_FALSE(b_saw);
}

TEST(TaskRunnerTest, ShutdownCancelsJoinsAndRefusesNewTasks) {
  TaskRunner tasks;
  std::atomic<int> running{0};
  std::atomic<int> ended{0};
  for (int k = 0; k < 3; ++k) {
    tasks.Start("waits for cancel", [&](const CancelToken& c) {
      ++running;
      while (!c.IsCancelled()) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(20ms);  // work after the cancel is still awaited
      ++ended;
    });
  }
  ASSERT_TRUE(Eventually([&] { return running == 3; }));
  tasks.Shutdown();
  EXPECT_EQ(ended.load(), 3);  // every body had returned before Shutdown did
  EXPECT_FALSE(tasks.Accepting());
  std::atomic<bool> ran{false};
  // After Shutdown, Start returns an invalid handle that already reports Done, and the body never
  // runs.
  TaskHandle late = tasks.Start("too late", [&](const CancelToken&) { ran = true; });
  EXPECT_FALSE(late.Valid());
  EXPECT_TRUE(late.Done());
  tasks.Shutdown();  // again: nothing left, returns
  EXPECT_FALSE(ran);
}

TEST(TaskRunnerTest, CancelAllStopsTakingTasksWithoutWaiting) {
  TaskRunner tasks;
  std::atomic<bool> release{false};
  TaskHandle t = tasks.Start("held", [&](const CancelToken&) {
    while (!release) std::this_thread::sleep_for(1ms);
  });
  tasks.CancelAll();  // returns although the task ignores its token
  EXPECT_TRUE(t.IsCancelled());
  // CancelAll also stops new tasks from being taken, as the refused Start shows.
  EXPECT_FALSE(tasks.Start("refused", [](const CancelToken&) {}).Valid());
  release = true;
  // Once released, the held task is joined by Shutdown, so t is Done afterwards.
  tasks.Shutdown();
  EXPECT_TRUE(t.Done());
}

TEST(TaskRunnerTest, ManyShortTasksAreReapedAsTheyEnd) {
  TaskRunner tasks;
  std::atomic<int> count{0};
  for (int k = 0; k < 200; ++k) {
    // 200 quick tasks, each on its own thread; WaitIdle must see every one of them end.
    ASSERT_TRUE(tasks.Start("short", [&](const CancelToken&) { ++count; }).Valid());
  }
  ASSERT_TRUE(tasks.WaitIdle(kLongWait));
  EXPECT_EQ(count.load(), 200);
}

TEST(TaskRunnerTest, ThrowingTaskIsReportedByNameAndNothingElseStops) {
  TaskRunner tasks;
  ::testing::internal::CaptureStderr();
  TaskHandle bad = tasks.Start("版本检查", [](const CancelToken&) { throw std::runtime_error("站点坏了"); });
  // A thrown value that is not a std::exception is reported as "unknown exception", as the
  // expected message shows.
  TaskHandle odd = tasks.Start("odd thrower", [](const CancelToken&) { throw 42; });
  ASSERT_TRUE(bad.Wait(kLongWait));
  ASSERT_TRUE(odd.Wait(kLongWait));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("task \"版本检查\" failed: 站点坏了"), std::string::npos) << err;
  EXPECT_NE(err.find("task \"odd thrower\" failed: unknown exception"), std::string::npos) << err;
  std::atomic<bool> ran{false};
  // A task started after both failures still runs.
  ASSERT_TRUE(tasks.Start("after", [&](const CancelToken&) { ran = true; }).Wait(kLongWait));
  EXPECT_TRUE(ran);
}

TEST(TaskRunnerTest, ThrowingJobIsReportedByNameAndTheNextJobRuns) {
  // The post callback drops every call, so only worker jobs can run here.
  JobRunner runner([](std::function<void()>) {});  // worker jobs only
  ::testing::internal::CaptureStderr();
  runner.PostWorker("开奖更新", [](const CancelToken&) { throw std::logic_error("坏数据"); });
  std::atomic<bool> next{false};
  runner.PostWorker("next", [&](const CancelToken&) { next = true; });
  ASSERT_TRUE(runner.WaitIdle(kLongWait));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(next);
  EXPECT_NE(err.find("job \"开奖更新\" failed: 坏数据"), std::string::npos) << err;
}

TEST(RunOnThreadsTest, EveryThreadWorksAndAThrowReachesTheCallerAfterAllEnded) {
  std::atomic<int> ran{0};
  RunOnThreads("test", 4, [&] { ++ran; });
  EXPECT_EQ(ran.load(), 4);

  // one worker throws: the others still finish, and the caller receives the exception
  std::atomic<int> finished{0};
  std::atomic<int> turn{0};
  EXPECT_THROW(RunOnThreads("test", 4,
                            [&] {
                              // fetch_add hands out 0..3, one per thread; only the thread that
                              // draws 2 throws, so finished ends at 3 and EXPECT_THROW shows the
                              // exception reached the caller.
                              if (turn.fetch_add(1) == 2) throw std::runtime_error("坏公式");
                              ++finished;
                            }),
               std::runtime_error);
  EXPECT_EQ(finished.load(), 3);
  // With 0 threads the function runs once on the caller, taking ran from 4 to 5.
  RunOnThreads("test", 0, [&] { ++ran; });  // no thread asked for: the caller's alone
  EXPECT_EQ(ran.load(), 5);
}

}  // namespace
}  // namespace lq
