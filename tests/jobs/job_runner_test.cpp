/*
 * Tests JobRunner's scheduling. Worker jobs must run in posting order on a thread other than the
 * test's. Main jobs reach the test thread only through a FakeMainLoop that the test pumps. No two
 * jobs may ever run at once. The fixture wires the runner's post callback to FakeMainLoop::Post,
 * so a main job posted off the test thread runs only when the test calls PumpUntil or PumpPending.
 * The shutdown tests build their own runner in a scope to check cancellation, joining, refusal of
 * late posts and dropping of calls the loop runs later.
 */
#include "core/jobs/job_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lq {
namespace {

using namespace std::chrono_literals;

// A stand-in for the window system's event loop: calls queued from any thread, run by the
// test's own (main) thread when it pumps.
class FakeMainLoop {
 public:
  void Post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    // notify_all wakes a PumpUntil blocked in wait_for, so a new call runs at once instead of
    // after the 2ms slice.
    cv_.notify_all();
  }
  // Runs queued calls until `done` holds or the time is up; true when `done` held.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      // The clock is checked before each wait, so a condition that never holds returns false after
      // at most the timeout plus one 2ms wait and one call.
      if (std::chrono::steady_clock::now() > end) return false;
      std::function<void()> call;
      {
        std::unique_lock lock(mutex_);
        // Jobs on other threads may make `done` true without posting: look again often.
        if (!cv_.wait_for(lock, 2ms, [this] { return !calls_.empty(); })) continue;
        call = std::move(calls_.front());
        calls_.pop_front();
      }
      // The call runs outside the lock, since a call that itself calls Post would otherwise block
      // on the same mutex_.
      call();
    }
    return true;
  }
  // Runs what is queued now (one "let window messages run" step).
  void PumpPending() {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard lock(mutex_);
      // Swapping takes only the calls queued at this moment; calls posted while these run stay in
      // calls_ for the next pump, which is what makes this a single step.
      calls.swap(calls_);
    }
    for (auto& call : calls) call();
  }
  std::size_t Queued() {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  std::deque<std::function<void()>> TakeAll() {
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> calls_;
};

// Records that no two jobs ever run at once.
struct OverlapGuard {
  std::atomic<int> active{0};
  std::atomic<int> overlaps{0};
  void Enter() {
    // fetch_add returns the count before this entry, so any nonzero value (e.g. 1) means another
    // job was already inside.
    if (active.fetch_add(1) != 0) overlaps.fetch_add(1);
  }
  void Leave() { active.fetch_sub(1); }
};

class JobRunnerTest : public ::testing::Test {
 protected:
  FakeMainLoop loop;
  // Main jobs reach the test thread only through this callback. loop is declared first, so it is
  // built before runner and destroyed after it.
  JobRunner runner{[this](std::function<void()> call) { loop.Post(std::move(call)); }};
};

TEST_F(JobRunnerTest, WorkerJobsRunInPostingOrderOnTheWorkerThread) {
  std::mutex m;
  std::vector<int> order;
  std::atomic<int> on_main{0};
  const auto main_id = std::this_thread::get_id();
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(runner.PostWorker("w", [&, i](const CancelToken&) {
      if (std::this_thread::get_id() == main_id) on_main.fetch_add(1);
      std::lock_guard lock(m);
      order.push_back(i);
    }));
  ASSERT_TRUE(runner.WaitIdle(10s));
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(on_main.load(), 0);
}

TEST_F(JobRunnerTest, MainJobPostedOnTheIdleMainThreadRunsAtOnce) {
  bool ran = false;
  std::thread::id ran_on;
  ASSERT_TRUE(runner.PostMain("refresh", [&](const CancelToken&) {
    ran = true;
    ran_on = std::this_thread::get_id();
  }));
  // PostMain from the idle test thread runs the job before returning, so ran is already true
  // without any pumping.
  EXPECT_TRUE(ran);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  EXPECT_FALSE(runner.IsRunningJob());
}

TEST_F(JobRunnerTest, JobsPostedInsideAMainJobThatLetsMessagesRunWaitForItsEnd) {
  std::mutex m;
  std::vector<std::string> events;
  std::atomic<int> count{0};
  auto note = [&](const char* event) {
    std::lock_guard lock(m);
    events.push_back(event);
    count.fetch_add(1);
  };
  ASSERT_TRUE(runner.PostMain("search", [&](const CancelToken&) {
    note("search start");
    // A click during the search: another main job and a worker job.
    runner.PostMain("refresh", [&](const CancelToken&) { note("refresh"); });
    runner.PostWorker("rebuild", [&](const CancelToken&) { note("rebuild"); });
    for (int formula = 0; formula < 20; ++formula) {
      // The runner must not run the refresh or rebuild nested inside these pumps: both stay
      // waiting (WaitingCount 2) and run after "search end", in posting order.
      loop.PumpPending();  // window messages run once per formula
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(runner.WaitingCount(), 2u);
    note("search end");
  }));
  // count reaches 4 only once both deferred jobs have run; pumping lets the refresh reach the test
  // thread.
  ASSERT_TRUE(loop.PumpUntil([&] { return count.load() == 4; }));
  std::lock_guard lock(m);
  EXPECT_EQ(events, (std::vector<std::string>{"search start", "search end", "refresh", "rebuild"}));
}

TEST_F(JobRunnerTest, AWorkerJobWaitsForTheRunningMainJob) {
  std::atomic<bool> main_done{false};
  std::atomic<bool> worker_saw_main_done{false};
  std::atomic<bool> worker_ran{false};
  runner.PostMain("long main", [&](const CancelToken&) {
    // A separate thread, joined at once, makes sure the worker job is queued before the 30ms
    // sleep, which gives the worker time to start it if the runner let it overlap.
    std::thread poster([&] {
      runner.PostWorker("update", [&](const CancelToken&) {
        worker_saw_main_done = main_done.load();
        worker_ran = true;
      });
    });
    poster.join();
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(worker_ran.load());
    main_done = true;
  });
  ASSERT_TRUE(runner.WaitIdle(10s));
  EXPECT_TRUE(worker_ran.load());
  EXPECT_TRUE(worker_saw_main_done.load());
}

TEST_F(JobRunnerTest, ManyThreadsPostingMixedJobsNeverOverlapAndKeepEachPostersOrder) {
  constexpr int kThreads = 8;
  constexpr int kJobsPerThread = 150;
  OverlapGuard guard;
  std::mutex m;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> done{0};
  std::atomic<int> wrong_thread{0};
  const auto main_id = std::this_thread::get_id();

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kJobsPerThread; ++i) {
        // About a third of jobs are main jobs, shifted per poster; e.g. poster 1 gets main jobs at
        // i = 2, 5, 8.
        const bool main = (i + t) % 3 == 0;
        runner.Post(main ? JobThread::Main : JobThread::Worker, "stress",
                    [&, t, i, main](const CancelToken&) {
                      guard.Enter();
                      // Counts a job whose thread disagrees with its kind: main jobs must run on
                      // the test thread, worker jobs off it.
                      if ((std::this_thread::get_id() == main_id) != main) wrong_thread.fetch_add(1);
                      // Occasional sleeps widen the window in which an overlapping job would be
                      // caught by guard.
                      if (i % 17 == 0) std::this_thread::sleep_for(100us);
                      {
                        std::lock_guard lock(m);
                        seen[static_cast<std::size_t>(t)].push_back(i);
                      }
                      guard.Leave();
                      done.fetch_add(1);
                    });
      }
    });
  }
  // The main thread also posts, and lets messages run meanwhile.
  for (int i = 0; i < 50; ++i) {
    runner.PostMain("main poster", [&](const CancelToken&) {
      guard.Enter();
      guard.Leave();
      done.fetch_add(1);
    });
    // Pumping between posts lets main jobs queued by the posters run while the test thread keeps
    // adding its own.
    loop.PumpPending();
  }
  for (auto& p : posters) p.join();
  // Every job must finish: 8 × 150 + 50 = 1250 completions.
  ASSERT_TRUE(loop.PumpUntil([&] { return done.load() == kThreads * kJobsPerThread + 50; }, 60s));
  EXPECT_EQ(guard.overlaps.load(), 0);
  EXPECT_EQ(wrong_thread.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    const auto& list = seen[static_cast<std::size_t>(t)];
    ASSERT_EQ(list.size(), static_cast<std::size_t>(kJobsPerThread));
    for (int i = 0; i < kJobsPerThread; ++i)
      EXPECT_EQ(list[static_cast<std::size_t>(i)], i) << "poster " << t;
  }
}

TEST_F(JobRunnerTest, AFailingJobDoesNotStopTheOnesAfterIt) {
  std::atomic<bool> after{false};
  // The throw must not stop the queue: WaitIdle returning true and after being set show the next
  // job still ran.
  runner.PostWorker("throws", [](const CancelToken&) { throw std::runtime_error("boom"); });
  runner.PostWorker("after", [&](const CancelToken&) { after = true; });
  ASSERT_TRUE(runner.WaitIdle(10s));
  EXPECT_TRUE(after.load());
}

TEST(JobRunnerShutdown, CancelsTheRunningJobDropsTheWaitingOnesAndJoins) {
  FakeMainLoop loop;
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> waiting_ran{false};
  {
    JobRunner runner([&](std::function<void()> call) { loop.Post(std::move(call)); });
    // The job spins until Shutdown cancels it and then keeps working 20ms, so finished being true
    // right after Shutdown shows that Shutdown joined the job rather than returning at the cancel.
    runner.PostWorker("long", [&](const CancelToken& cancel) {
      started = true;
      while (!cancel.IsCancelled()) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(20ms);  // still working after the cancel: Shutdown must wait
      finished = true;
    });
    // Both jobs queued behind the long one must never run, even once the loop is pumped after the
    // runner is gone.
    runner.PostWorker("waiting", [&](const CancelToken&) { waiting_ran = true; });
    runner.PostMain("waiting main", [&](const CancelToken&) { waiting_ran = true; });
    while (!started) std::this_thread::sleep_for(1ms);
    runner.Shutdown();
    EXPECT_TRUE(finished.load());  // joined
    // After Shutdown, posts of either kind return false.
    EXPECT_FALSE(runner.PostWorker("late", [&](const CancelToken&) { waiting_ran = true; }));
    EXPECT_FALSE(runner.PostMain("late", [&](const CancelToken&) { waiting_ran = true; }));
    runner.Shutdown();  // twice is harmless
  }
  // Runs whatever calls the runner handed to the loop; waiting_ran staying false shows they do
  // nothing.
  loop.PumpPending();
  EXPECT_FALSE(waiting_ran.load());
}

TEST(JobRunnerShutdown, AMainJobHandedToTheLoopIsDroppedEvenAfterTheRunnerIsGone) {
  FakeMainLoop loop;
  bool ran = false;
  {
    JobRunner runner([&](std::function<void()> call) { loop.Post(std::move(call)); });
    // Posted from another thread, the main job goes to the loop instead of running inline, and the
    // runner counts it as running while the call sits queued.
    std::thread other([&] { runner.PostMain("late refresh", [&](const CancelToken&) { ran = true; }); });
    other.join();
    EXPECT_EQ(loop.Queued(), 1u);
    EXPECT_TRUE(runner.IsRunningJob());
  }
  // The loop runs the stale call after the runner has gone.
  loop.PumpPending();
  // The queued call outlives the runner, and ran staying false shows the job inside it was
  // dropped.
  EXPECT_FALSE(ran);
}

TEST(JobRunnerShutdown, ExitWhileManyThreadsStillPostLeavesNoThreadBehind) {
  FakeMainLoop loop;
  std::atomic<int> ran{0};
  std::atomic<bool> stop_posting{false};
  std::vector<std::thread> posters;
  auto runner = std::make_unique<JobRunner>([&](std::function<void()> call) { loop.Post(std::move(call)); });
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&] {
      while (!stop_posting)
        runner->PostWorker("w", [&](const CancelToken& cancel) {
          if (!cancel.IsCancelled()) ran.fetch_add(1);
        });
    });
  while (ran.load() < 100) std::this_thread::sleep_for(1ms);
  runner->Shutdown();
  const int after_shutdown = ran.load();
  // ran must keep its value from the moment Shutdown returned through 20ms of continued posting.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ran.load(), after_shutdown);
  stop_posting = true;
  for (auto& p : posters) p.join();
  // The runner is destroyed only after the posters are joined, since they reach it through runner.
  runner.reset();
}

}  // namespace
}  // namespace lq
