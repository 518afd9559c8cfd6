// The worker base: running flag, progress, stop request and failures across threads.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "bake/worker.h"

namespace {

// Counts to its maximum in steps of 100, honouring the stop request, or throws when asked to.
class CountingWorker final : public TWorkerThread {
 public:
  // The maximum goes to the base class as MaxStatus; fail_ only decides whether Execute throws
  // once counting is done.
  CountingWorker(int AMax, bool fail) : TWorkerThread(AMax), fail_(fail) {}
  // Waits for the thread before the members go away, so Execute never runs against a destroyed
  // object.
  ~CountingWorker() override { WaitFor(); }

 protected:
  void Execute() override {
    BakeContext& ctx = Context();
    // Takes MaxStatus / 100 steps of 100 each: a maximum of 300 gives three steps ending at Status
    // 300 and progress 1.0, and a maximum of 0 gives no steps.
    for (int step = 0; step < MaxStatus / 100; ++step) {
      // The stop request is checked before every step, so a request made before the run leaves
      // Status at 0 and skips the throw below.
      if (ctx.StopRequested()) return;
      ctx.SetStatus(ctx.Status() + 100);
    }
    // The throw comes only after every step, so a failing worker has still reached its full
    // maximum.
    if (fail_) throw std::runtime_error("stage failed");
  }

 private:
  bool fail_;
};

TEST(WorkerTest, CreatedSuspendedAndRunningUntilExecuteEnds) {
  CountingWorker w(300, false);
  EXPECT_TRUE(w.IsRunning());
  EXPECT_EQ(w.GetProgress(), 0);
  EXPECT_EQ(w.MaxStatus, 300);
  std::vector<float> seen;
  // The poll callback records each progress value it sees, and the last of these must be the final
  // 1.0.
  RunWorker(w, [&](TWorkerThread& t) { seen.push_back(t.GetProgress()); }, 1);
  EXPECT_FALSE(w.IsRunning());
  EXPECT_EQ(w.GetProgress(), 1.0f);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 1.0f);
  EXPECT_EQ(w.FatalException(), nullptr);
}

TEST(WorkerTest, ExceptionClearsRunningFlagAndIsRethrownByTheSynchronousRun) {
  CountingWorker w(200, true);
  EXPECT_THROW(RunWorker(w), std::runtime_error);
  EXPECT_FALSE(w.IsRunning());
  EXPECT_NE(w.FatalException(), nullptr);
  // Status is 200, the full maximum: the failure does not undo the progress already made.
  EXPECT_EQ(w.Status(), 200);
}

TEST(WorkerTest, StopRequestReachesTheStages) {
  CountingWorker w(1000, true);
  w.Terminate();
  EXPECT_TRUE(w.Terminated());
  // Terminate set the stop request before the run, so Execute returns at its first check.
  RunWorker(w);  // returns before the failure at the end
  EXPECT_EQ(w.Status(), 0);
}

TEST(WorkerTest, ProgressWithoutMaximumIsZero) {
  CountingWorker w(0, false);
  RunWorker(w);
  // With a maximum of 0 there are no steps, and the progress reads 0 rather than a ratio over a
  // zero maximum.
  EXPECT_EQ(w.GetProgress(), 0);
}

TEST(WorkerTest, NeverStartedWorkerCanBeDestroyed) {
  CountingWorker w(100, false);
  w.WaitFor();
  // Execute never ran to clear the flag, so the worker still reports itself as running after
  // WaitFor returns.
  EXPECT_TRUE(w.IsRunning());
}

// Runs until it is asked to stop.
class WaitingWorker final : public TWorkerThread {
 public:
  WaitingWorker() : TWorkerThread(100) {}
  ~WaitingWorker() override { WaitFor(); }

 protected:
  void Execute() override {
    while (!Context().StopRequested()) std::this_thread::yield();
    // A status of 50 against the maximum of 100 gives the progress of 0.5 checked below.
    Context().SetStatus(50);
  }
};

TEST(WorkerTest, PollMayAskTheWorkerToStop) {
  WaitingWorker w;
  int polls = 0;
  RunWorker(w, [&](TWorkerThread& t) {
    // The third poll asks the worker to stop, which ends the wait loop in Execute and lets the run
    // finish.
    if (++polls == 3) t.Terminate();
  }, 1);
  EXPECT_FALSE(w.IsRunning());
  EXPECT_GE(polls, 3);
  EXPECT_EQ(w.GetProgress(), 0.5f);
}

}  // namespace
