// A failing thread never ends the process: thread starts made to fail through the start seam,
// work that throws on a worker, and a task that asks its own runner to shut down.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/jobs/job_runner.h"
#include "core/jobs/task_runner.h"
#include "core/jobs/thread_pool_run.h"
#include "core/jobs/thread_start.h"
#include "core/jobs/work_ahead.h"
#include "jobs/failing_starts.h"

namespace lq {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongWait = 30s;  // a bound for "soon", never a measure of speed

using test::FailingStarts;

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// 200 pieces through WorkAhead with `workers` asked for; every result must be its piece's.
std::vector<std::string> RunPieces(unsigned workers, const std::function<void(int)>& before_piece = {}) {
  WorkAhead<std::string> ahead("look-ahead", workers);
  std::vector<std::size_t> tickets;
  for (int i = 0; i < 200; ++i)
    tickets.push_back(ahead.Add([i, before_piece] {
      if (before_piece) before_piece(i);
      return "line " + std::to_string(i * i);
    }));
  std::vector<std::string> lines;
  for (std::size_t t : tickets) lines.push_back(ahead.Take(t));
  return lines;
}

TEST(ThreadFailureTest, WorkersThatCannotStartAreReportedAndTheRestDoTheirShare) {
  const std::vector<std::string> expected = RunPieces(0);
  ASSERT_EQ(expected[7], "line 49");
  for (const int allowed : {0, 1, 3}) {
    SCOPED_TRACE(allowed);
    ::testing::internal::CaptureStderr();
    std::vector<std::string> lines;
    {
      FailingStarts fail(allowed);
      lines = RunPieces(4);
      EXPECT_EQ(fail.Asked(), allowed + 1) << "the first failed start ends the tries";
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Count(err, "thread \"look-ahead\" failed: "), 1) << err;
  }
}

TEST(ThreadFailureTest, APieceThatThrowsOnAWorkerIsReportedAndDoneAgainByTheCaller) {
  const std::vector<std::string> expected = RunPieces(0);
  const std::thread::id caller = std::this_thread::get_id();
  // Every worker fails on the first piece it meets: all of them end, and the caller does
  // what they held and what was left.
  ::testing::internal::CaptureStderr();
  const std::vector<std::string> lines = RunPieces(3, [caller](int) {
    if (std::this_thread::get_id() != caller) throw std::runtime_error("坏公式");
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(Count(err, "thread \"look-ahead\" failed: 坏公式"), 3) << err;

  // A piece that throws on the caller too reaches the caller.
  WorkAhead<int> ahead("look-ahead", 2);
  const std::size_t bad = ahead.Add([]() -> int { throw std::logic_error("always"); });
  const std::size_t good = ahead.Add([] { return 5; });
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(ahead.Take(bad), std::logic_error);
  EXPECT_EQ(ahead.Take(good), 5);
  ::testing::internal::GetCapturedStderr();
}

TEST(ThreadFailureTest, RunOnThreadsReportsAFailedStartAndItsThreadsShareTheWork) {
  for (const int allowed : {0, 2}) {
    SCOPED_TRACE(allowed);
    std::atomic<int> next{0};
    std::vector<int> done(1000, 0);
    ::testing::internal::CaptureStderr();
    {
      FailingStarts fail(allowed);
      RunOnThreads("plan computation", 6, [&] {
        for (int i = next.fetch_add(1); i < 1000; i = next.fetch_add(1))
          done[static_cast<std::size_t>(i)] += 1;
      });
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(done, std::vector<int>(1000, 1));
    EXPECT_EQ(Count(err, "thread \"plan computation\" failed: "), 1) << err;
  }
}

TEST(ThreadFailureTest, ATaskThatCannotStartIsReportedAndTheRunnerGoesOn) {
  TaskRunner tasks;
  ::testing::internal::CaptureStderr();
  TaskHandle refused;
  {
    FailingStarts fail(0);
    refused = tasks.Start("版本检查", [](const CancelToken&) {});
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(refused.Valid());
  EXPECT_NE(err.find("task \"版本检查\" failed: "), std::string::npos) << err;
  EXPECT_EQ(tasks.RunningCount(), 0u);
  std::atomic<bool> ran{false};
  ASSERT_TRUE(tasks.Start("after", [&](const CancelToken&) { ran = true; }).Wait(kLongWait));
  EXPECT_TRUE(ran);
}

TEST(ThreadFailureTest, AJobRunnerWhoseWorkerCannotStartSaysSoAndTakesNoWorkerJob) {
  for (const int allowed : {0, 1, 3}) {
    SCOPED_TRACE(allowed);
    std::vector<std::function<void()>> queued;  // the main thread's event loop
    ::testing::internal::CaptureStderr();
    std::unique_ptr<JobRunner> runner;
    {
      FailingStarts fail(allowed);
      // The runners made before it take the starts that go ahead.
      std::vector<std::unique_ptr<JobRunner>> before;
      for (int i = 0; i < allowed; ++i)
        before.push_back(std::make_unique<JobRunner>([](std::function<void()>) {}));
      runner = std::make_unique<JobRunner>([&queued](std::function<void()> call) { queued.push_back(call); });
      for (const auto& started : before) EXPECT_TRUE(started->WorkerStarted());
      EXPECT_EQ(fail.Asked(), allowed + 1);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(runner->WorkerStarted());
    EXPECT_NE(runner->WorkerStartFailure().find("Resource temporarily unavailable"), std::string::npos)
        << runner->WorkerStartFailure();
    EXPECT_EQ(Count(err, "thread \"job runner\" failed: "), 1) << err;
    // A worker job is refused (nothing would run it); main-thread jobs run as ever.
    bool worker_ran = false;
    EXPECT_FALSE(runner->PostWorker("开奖更新", [&](const CancelToken&) { worker_ran = true; }));
    bool main_ran = false;
    EXPECT_TRUE(runner->PostMain("应用公式", [&](const CancelToken&) { main_ran = true; }));
    EXPECT_TRUE(main_ran);
    EXPECT_FALSE(worker_ran);
    EXPECT_FALSE(runner->IsRunningJob());
    EXPECT_TRUE(queued.empty());
    runner->Shutdown();
  }
}

TEST(ThreadFailureTest, AShutdownAskedFromInsideOneOfItsOwnTasksIsRefused) {
  TaskRunner tasks;
  std::promise<void> asked;
  std::future<void> asked_done = asked.get_future();
  std::atomic<bool> finished{false};
  std::atomic<bool> accepting_after{false};
  ::testing::internal::CaptureStderr();
  TaskHandle task = tasks.Start("own shutdown", [&](const CancelToken& cancel) {
    tasks.Shutdown();
    accepting_after = tasks.Accepting() && !cancel.IsCancelled();
    asked.set_value();
    // Goes on until the shutdown from outside cancels it.
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait(lock, cancel.StopToken(), [] { return false; });
    finished = true;
  });
  ASSERT_TRUE(task.Valid());
  ASSERT_EQ(asked_done.wait_for(kLongWait), std::future_status::ready);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(accepting_after) << "the runner goes on as it was";
  EXPECT_TRUE(tasks.Accepting());
  EXPECT_NE(err.find("refused"), std::string::npos) << err;
  std::atomic<bool> other{false};
  EXPECT_TRUE(tasks.Start("still taken", [&](const CancelToken&) { other = true; }).Wait(kLongWait));
  EXPECT_TRUE(other);
  // The shutdown from outside cancels the task and waits for it, whose thread never outlives
  // the runner.
  tasks.Shutdown();
  EXPECT_TRUE(finished) << "shutdown returned before the task it had to join";
}

}  // namespace
}  // namespace lq
